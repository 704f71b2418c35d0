// BusyCursor: the hourglass while a file is read or written or lines are sent, taken away
// on every way out of the scope.
#pragma once

#include "platform/Ui.h"

namespace perlido {

class BusyCursor {
public:
    explicit BusyCursor(Ui& ui) : m_ui(ui) { m_ui.setBusy(true); }
    ~BusyCursor() { m_ui.setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Ui& m_ui;
};

}  // namespace perlido
