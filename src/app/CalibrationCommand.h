// CalibrationCommand: the printers' calibrations as the settings file keeps them
// ("Calibration.<queue>=1.00223,0.99681" in [Perlido Extras]), and perlido-print
// calibrate, which prints a queue's calibration page or keeps the factors of its measure.
#pragma once

#include "app/CommandOptions.h"
#include "app/Settings.h"
#include "platform/Printer.h"
#include "platform/PrintOptions.h"
#include "platform/Ui.h"

#include <optional>
#include <string>
#include <vector>

namespace perlido {

std::string calibrationKey(const std::string& queue);

// The queue's calibration as kept; nothing when none is kept. Factors that cannot be read,
// or lie outside the range, are an error (the message in error).
std::optional<Calibration> storedCalibration(const SettingsExtras& extras, const std::string& queue,
                                             std::string* error = nullptr);
void storeCalibration(SettingsExtras& extras, const std::string& queue, const Calibration& c);
void removeCalibration(SettingsExtras& extras, const std::string& queue);

struct CalibrateCommandLine {
    enum class Action { Help, Print, Store, Invalid };
    Action action = Action::Invalid;
    std::string error;
    std::string queue;         // --printer
    std::string measured;      // --measured WxH
    OutputSpec output;         // where the page goes (the queue, or -o / --png)
};

CalibrateCommandLine parseCalibrateCommandLine(const std::vector<std::string>& args);
std::string calibrateUsageText();

// Prints the calibration page on printer (never calibrated) as one page.
int runCalibrationPage(Printer& printer, const std::string& queue, Ui& ui);

// Keeps the factors of a measure of the frame (the frame printed on printer's page) for
// the queue in the settings file of startFolder. A measure that is not "WxH" or gives
// factors outside the range is refused with a message and changes nothing.
int storeMeasuredCalibration(const Printer& printer, const std::string& queue, const std::string& measured,
                             const std::string& startFolder, Ui& ui);

}  // namespace perlido
