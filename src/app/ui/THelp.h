// THelp: the help window: a table of contents beside the pages of the user guide, which
// is shipped inside the program.
#pragma once

#include <QWidget>

#include <utility>
#include <vector>

class QTextBrowser;
class QTreeWidget;

namespace perlido {

class THelp : public QWidget {
    Q_OBJECT
public:
    explicit THelp(QWidget* parent = nullptr);

    // Shows the page (a file name of the guide, e.g. "gerber.html").
    void showPage(const QString& page);
    QString currentPage() const;

    QTreeWidget* Contents = nullptr;
    QTextBrowser* Browser = nullptr;

    // The guide's pages with their titles, in the order of the table of contents.
    static const std::vector<std::pair<QString, QString>>& pages();
};

}  // namespace perlido
