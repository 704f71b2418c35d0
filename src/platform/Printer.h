// Printer: the print documents of a job. One document is one printed page; it reaches
// paper or file only at endDoc(), and abort() discards it.
#pragma once

#include "platform/Canvas.h"

#include <string>

namespace perlido {

enum class Orientation { Portrait, Landscape };

// The printer's device capabilities: physical size of the printable area in millimetres
// and in device pixels (HORZSIZE, HORZRES, VERTSIZE, VERTRES).
struct DeviceCaps {
    double horzSizeMm = 0;
    int horzRes = 0;
    double vertSizeMm = 0;
    int vertRes = 0;
};

class Printer {
public:
    virtual ~Printer() = default;

    virtual DeviceCaps deviceCaps() const = 0;
    // Printable area in device pixels in the current orientation.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    virtual Orientation orientation() const = 0;
    virtual void setOrientation(Orientation orientation) = 0;
    virtual void setTitle(const std::string& title) = 0;

    virtual void beginDoc() = 0;
    virtual void endDoc() = 0;
    virtual void abort() = 0;
    virtual bool printing() const = 0;

    // The drawing surface of the open document.
    virtual Canvas& canvas() = 0;
};

}  // namespace perlido
