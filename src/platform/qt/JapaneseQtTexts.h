// JapaneseQtTexts: Japanese texts for the words that Qt's own dialogs show (the print,
// page set-up, file and colour dialogs and the standard buttons), so that every dialog of
// the program speaks Japanese even where the system has no Qt translation installed.
#pragma once

#include <QTranslator>

namespace perlido {

class JapaneseQtTexts : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};

// Installs the texts in the application (once).
void installJapaneseQtTexts();

}  // namespace perlido
