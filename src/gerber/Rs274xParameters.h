// Rs274xParameters: what the drawing pass does with RS-274X parameter pieces: layer
// polarity (LPD, LPC), aperture definitions (AD) written into the aperture table, and
// aperture macros (AM) written into its macro lines, with the file's own list of macros.
#pragma once

#include "aperture/ApertureTable.h"
#include "gerber/GerberInFormat.h"
#include "gerber/ParameterHandler.h"
#include "platform/Ui.h"

#include <string>
#include <vector>

namespace perlido {

class Rs274xParameters : public ParameterHandler {
public:
    static constexpr int kMacroCapacity = 4999;
    static constexpr const char* kUnsaved = "未保存";

    // markUnsaved: an aperture definition sets the table's file field to "未保存" (the
    // Gerber tab's job does; a Gerber file composed under a drill print does not).
    // keepComments: macro comment lines ("0 ...") stay among the macro's lines (a composed
    // Gerber file keeps them; they are skipped when drawn).
    Rs274xParameters(ApertureTable& table, const GerberInFormat& format, bool markUnsaved = true,
                     bool keepComments = false)
        : m_table(table), m_format(format), m_markUnsaved(markUnsaved), m_keepComments(keepComments) {}

    // Where warnings about single definitions go (an aperture definition that cannot be
    // read); without a Ui they are not shown.
    void setUi(Ui* ui) { m_ui = ui; }

    void startFile(const std::string& path) override;
    void piece(const std::string& piece, InterpreterState& state) override;
    void macroLine(const std::string& line, int endedBy, InterpreterState& state) override;

    // The file's macros so far: names and the shape texts an %ADD writes.
    int macroCount() const { return int(m_names.size()); }
    const std::string& macroName(int k) const { return m_names[std::size_t(k - 1)]; }
    const std::string& macroShapeText(int k) const { return m_shapeTexts[std::size_t(k - 1)]; }

private:
    bool inch() const { return m_format.unit == Unit::Inch; }
    int addMacro(std::string name, std::string shapeText);
    void apertureDefinition(const std::string& piece, int line);
    void standardAperture(int dCode, char type, const std::string& parameters);
    void polygonAperture(int row, const std::vector<double>& values);
    void macroAperture(int dCode, const std::string& name, const std::string& parameters, bool hasParameters);
    void rejectDefinition(int dCode, const std::string& piece, int line, const std::string& reason,
                          const std::string& macro);
    void bodyLine(const std::string& line, int endedBy);
    bool bodyPrimitive(const std::string& primitive, std::size_t k);

    ApertureTable& m_table;
    Ui* m_ui = nullptr;
    std::string m_path;
    const GerberInFormat& m_format;
    bool m_markUnsaved;
    bool m_keepComments;
    std::vector<std::string> m_names;
    std::vector<std::string> m_keys;       // the names without blanks, as definitions name them
    std::vector<std::string> m_shapeTexts;
    std::vector<std::string> m_unusable;   // why a macro's body cannot be computed; empty if it can
    bool m_nameLinePending = false;
    std::string m_continued;  // a body line ending in "," waiting for the next line
};

}  // namespace perlido
