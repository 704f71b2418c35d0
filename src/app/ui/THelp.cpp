// THelp: the user guide window.
#include "app/ui/THelp.h"

#include "platform/qt/widgets/Widgets.h"

#include <QFile>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

// The guide is compiled into the program's library; its resources must be registered
// from outside any namespace.
static void registerHelpResources() { Q_INIT_RESOURCE(perlido_help); }

namespace perlido {

// Built once, on first use. The order gives the table of contents, and the first entry is the page
// the window opens on.
const std::vector<std::pair<QString, QString>>& THelp::pages()
{
    static const std::vector<std::pair<QString, QString>> kPages = {
        {QStringLiteral("index.html"), QStringLiteral("はじめに")},
        {QStringLiteral("gerber.html"), QStringLiteral("ガーバーファイルを印刷する")},
        {QStringLiteral("composite.html"), QStringLiteral("合成ページを作る")},
        {QStringLiteral("drill.html"), QStringLiteral("ドリルファイルを印刷する")},
        {QStringLiteral("aperture.html"), QStringLiteral("アパーチャテーブル")},
        {QStringLiteral("files.html"), QStringLiteral("設定ファイルと印刷パラメータファイル")},
    };
    return kPages;
}

THelp::THelp(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // Registers the guide's resources before any ":/help" path below is read.
    registerHelpResources();
    setWindowTitle(QStringLiteral("Perlido ヘルプ"));
    setWindowIcon(programIcon());
    auto* splitter = new QSplitter(this);
    Contents = new QTreeWidget(splitter);
    Contents->setHeaderLabel(QStringLiteral("目次"));
    Contents->setRootIsDecorated(false);
    for (const auto& [file, title] : pages()) {
        auto* item = new QTreeWidgetItem(Contents, {title});
        // The file name is kept under Qt::UserRole; the title is only the shown text.
        item->setData(0, Qt::UserRole, file);
    }
    Browser = new QTextBrowser(splitter);
    // Relative links and images in the pages resolve inside ":/help".
    Browser->setSearchPaths({QStringLiteral(":/help")});
    Browser->setOpenExternalLinks(true);
    // The pages' look: the text engine takes one style sheet for the whole guide.
    QFile css(QStringLiteral(":/help/style.css"));
    // When the style sheet cannot be opened, the pages show in the browser's default style.
    if (css.open(QIODevice::ReadOnly)) Browser->document()->setDefaultStyleSheet(QString::fromUtf8(css.readAll()));
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 480});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(720, 520);

    connect(Contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showPage(item->data(0, Qt::UserRole).toString()); });
    // Links inside the pages keep the table of contents in step.
    connect(Browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        const QString file = url.fileName();
        for (int i = 0; i < Contents->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = Contents->topLevelItem(i);
            // The match uses the file name only. A page missing from the list leaves the current
            // item as it was.
            if (item->data(0, Qt::UserRole).toString() == file) Contents->setCurrentItem(item);
        }
    });
    showPage(pages().front().first);
}

// Turns a guide file name into a "qrc:/help/" URL, e.g. "qrc:/help/gerber.html".
void THelp::showPage(const QString& page) { Browser->setSource(QUrl(QStringLiteral("qrc:/help/") + page)); }

// Returns the file name only, e.g. "drill.html", not the full URL.
QString THelp::currentPage() const { return Browser->source().fileName(); }

}  // namespace perlido
