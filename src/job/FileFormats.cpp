// FileFormats: the format of every file of a job.
#include "job/FileFormats.h"

#include "gerber/FormatDetect.h"
#include "platform/Ui.h"

#include <map>

namespace perlido {

std::string rs274xQuestion(const std::string& file)
{
    return file + " は RS-274X 形式のファイルです。RS-274X として読みますか？";
}

GerberFormat decideFileFormat(const std::string& path, FormatChoice choice, GerberFormat chosen, Ui& ui)
{
    // Nothing is read for an empty slot or under AsChosen; the chosen format stands.
    if (path.empty() || choice == FormatChoice::AsChosen) return chosen;
    // Under Ask a file is examined only when RS274D is chosen, as only that case can lead to a
    // question.
    if (choice == FormatChoice::Ask && chosen != GerberFormat::RS274D) return chosen;
    const std::optional<GerberFormat> found = detectFileFormat(path);
    if (!found) return chosen;
    // Auto takes whatever detection found; a file it could not decide has already kept chosen.
    if (choice == FormatChoice::Auto) return *found;
    // Under Ask with RS274D chosen, a file detected as anything but RS-274X keeps chosen;
    // otherwise the user's Yes switches it to RS-274X.
    if (*found != GerberFormat::RS274X) return chosen;
    return ui.messageDlg(rs274xQuestion(ui.shownPath(path)), MsgType::Confirmation, MsgButtons::YesNo) ==
                   MsgResult::Yes
               ? GerberFormat::RS274X
               : chosen;
}

std::array<GerberFormat, 17> decideFileFormats(const GerberTab& tab, GerberFormat chosen, Ui& ui)
{
    std::array<GerberFormat, 17> formats;
    formats.fill(chosen);
    std::map<std::string, GerberFormat> decided;  // a file in several rows is asked about once
    for (int slot = 1; slot <= GerberTab::kFileRows; ++slot) {
        const std::string& path = tab.paths[std::size_t(slot)];
        if (path.empty()) continue;
        auto it = decided.find(path);
        // The map is keyed by the path text, so one file reached through two different spellings
        // is decided twice.
        if (it == decided.end()) it = decided.emplace(path, decideFileFormat(path, tab.formatChoice, chosen, ui)).first;
        formats[std::size_t(slot)] = it->second;
    }
    return formats;
}

bool mixedFormats(const GerberTab& tab, const std::array<GerberFormat, 17>& formats)
{
    bool rs274x = false, rs274d = false;
    // Any format other than RS274X counts as RS-274D: slot 1 RS274X and slot 3 RS274D give true,
    // and a tab with every slot empty gives false.
    for (int slot = 1; slot <= GerberTab::kFileRows; ++slot) {
        if (tab.paths[std::size_t(slot)].empty()) continue;
        (formats[std::size_t(slot)] == GerberFormat::RS274X ? rs274x : rs274d) = true;
    }
    return rs274x && rs274d;
}

}  // namespace perlido
