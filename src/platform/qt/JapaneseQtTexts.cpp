// JapaneseQtTexts: the word list. Qt's texts are looked up by their English source text;
// the few words that mean different things in different dialogs carry their context.
#include "platform/qt/JapaneseQtTexts.h"

#include <QCoreApplication>

#include <cstring>
#include <unordered_map>

namespace perlido {

namespace {

// One row of the table: Qt's English source text, optionally tied to the Qt context that asks for
// it, and the UTF-8 Japanese text returned for it.
struct Entry {
    const char* context;  // nullptr: any context
    const char* source;
    const char* japanese;
};

// Most rows have no context. A row with a context, such as "Type" for QFileSystemModel, answers
// only that context, so the same source text could get a different answer elsewhere.
const Entry kEntries[] = {
    // Standard buttons.
    {nullptr, "OK", "OK"},
    {nullptr, "Cancel", "キャンセル"},
    {nullptr, "&Cancel", "キャンセル(&C)"},
    {nullptr, "&Yes", "はい(&Y)"},
    {nullptr, "&No", "いいえ(&N)"},
    {nullptr, "Yes", "はい"},
    {nullptr, "No", "いいえ"},
    {nullptr, "Apply", "適用"},
    {nullptr, "Close", "閉じる"},
    {nullptr, "&Close", "閉じる(&C)"},
    {nullptr, "Help", "ヘルプ"},
    {nullptr, "Reset", "リセット"},
    {nullptr, "Restore Defaults", "既定値に戻す"},
    {nullptr, "&OK", "OK(&O)"},
    {nullptr, "&Save", "保存(&S)"},
    {nullptr, "Save", "保存"},
    {nullptr, "&Open", "開く(&O)"},
    {nullptr, "Open", "開く"},
    {nullptr, "&Choose", "選択(&C)"},
    // Print dialog.
    {nullptr, "Print", "印刷"},
    {nullptr, "&Print", "印刷(&P)"},
    {nullptr, "Printer", "プリンタ"},
    {nullptr, "&Name:", "プリンタ名(&N):"},
    {nullptr, "P&roperties", "プロパティ(&R)"},
    {nullptr, "Location:", "場所:"},
    {nullptr, "Type:", "種類:"},
    {nullptr, "Output &file:", "出力ファイル(&F):"},
    {nullptr, "&Options >>", "オプション(&O) >>"},
    {nullptr, "&Options <<", "オプション(&O) <<"},
    {nullptr, "Print to File (PDF)", "PDF ファイルに出力"},
    {nullptr, "Local file", "ローカルファイル"},
    {nullptr, "Write PDF file", "PDF ファイルを書き込む"},
    {nullptr, "Print To File ...", "ファイルに出力..."},
    {nullptr, "File %1 is not writable.\nPlease choose a different file name.",
     "ファイル %1 に書き込めません。\n別のファイル名を選んで下さい。"},
    {nullptr, "%1 already exists.\nDo you want to overwrite it?", "%1 は既に存在します。\n上書きしますか?"},
    {nullptr, "%1 is a directory.\nPlease choose a different file name.",
     "%1 はフォルダです。\n別のファイル名を選んで下さい。"},
    {nullptr, "Copies", "部数"},
    {nullptr, "Copies:", "部数:"},
    {nullptr, "Collate", "部単位で印刷"},
    {nullptr, "Reverse", "逆順"},
    {nullptr, "Print range", "印刷範囲"},
    {nullptr, "Print all", "すべて"},
    {nullptr, "Pages from", "ページ指定"},
    {nullptr, "to", "～"},
    {nullptr, "Current Page", "現在のページ"},
    {nullptr, "Selection", "選択した部分"},
    {nullptr, "Options", "オプション"},
    {nullptr, "Output Settings", "出力の設定"},
    {nullptr, "Color Mode", "カラーモード"},
    {nullptr, "Color", "カラー"},
    {nullptr, "Grayscale", "グレースケール"},
    {nullptr, "Duplex Printing", "両面印刷"},
    {nullptr, "None", "なし"},
    {nullptr, "Long side", "長辺とじ"},
    {nullptr, "Short side", "短辺とじ"},
    {nullptr, "Page Setup", "ページ設定"},
    {nullptr, "Page", "ページ"},
    {nullptr, "Advanced", "詳細"},
    {nullptr, "Job Options", "ジョブのオプション"},
    {nullptr, "Printer Properties", "プリンタのプロパティ"},
    {nullptr, "Paper", "用紙"},
    {nullptr, "Page size:", "用紙サイズ:"},
    {nullptr, "Width:", "幅:"},
    {nullptr, "Height:", "高さ:"},
    {nullptr, "Paper source:", "給紙方法:"},
    {nullptr, "Orientation", "印刷の向き"},
    {nullptr, "Portrait", "縦"},
    {nullptr, "Landscape", "横"},
    {nullptr, "Reverse landscape", "横（逆向き）"},
    {nullptr, "Reverse portrait", "縦（逆向き）"},
    {nullptr, "Margins", "余白"},
    {nullptr, "top margin", "上の余白"},
    {nullptr, "left margin", "左の余白"},
    {nullptr, "right margin", "右の余白"},
    {nullptr, "bottom margin", "下の余白"},
    {nullptr, "Page Layout", "レイアウト"},
    {nullptr, "Pages per sheet:", "1 枚あたりのページ数:"},
    {nullptr, "Page order:", "ページの順序:"},
    {nullptr, "Custom", "ユーザー定義"},
    {nullptr, "Millimeters (mm)", "ミリメートル (mm)"},
    {nullptr, "Inches (in)", "インチ (in)"},
    {nullptr, "Points (pt)", "ポイント (pt)"},
    {nullptr, "Print Preview", "印刷プレビュー"},
    {nullptr, "Conflicting options", "オプションが矛盾しています"},
    // File dialog.
    {nullptr, "Look in:", "ファイルの場所:"},
    {nullptr, "File &name:", "ファイル名(&N):"},
    {nullptr, "Files of type:", "ファイルの種類:"},
    {nullptr, "Back", "戻る"},
    {nullptr, "Forward", "進む"},
    {nullptr, "Parent Directory", "1 つ上のフォルダ"},
    {nullptr, "Create New Folder", "新しいフォルダの作成"},
    {nullptr, "List View", "一覧"},
    {nullptr, "Detail View", "詳細"},
    {nullptr, "Name", "名前"},
    {nullptr, "Size", "サイズ"},
    {nullptr, "Date Modified", "更新日時"},
    {"QFileSystemModel", "Type", "種類"},
    {nullptr, "Computer", "コンピュータ"},
    {nullptr, "My Computer", "コンピュータ"},
    {nullptr, "New Folder", "新しいフォルダ"},
    {nullptr, "&Rename", "名前の変更(&R)"},
    {nullptr, "&Delete", "削除(&D)"},
    {nullptr, "Show &hidden files", "隠しファイルを表示(&H)"},
    {nullptr, "&New Folder", "新しいフォルダ(&N)"},
    {nullptr, "All Files (*)", "すべてのファイル (*)"},
    {nullptr, "Directory:", "フォルダ:"},
    {nullptr, "File Folder", "ファイル フォルダ"},
    {nullptr, "Folder", "フォルダ"},
    {nullptr, "File", "ファイル"},
    {nullptr, "Drive", "ドライブ"},
    {nullptr, "Unknown", "不明"},
    {nullptr, "Recent Places", "最近使った場所"},
    {nullptr, "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nファイルが見つかりません。\nファイル名が正しいか確かめて下さい。"},
    // Colour dialog.
    {nullptr, "Select Color", "色の設定"},
    {nullptr, "&Basic colors", "基本色(&B)"},
    {nullptr, "&Custom colors", "作成した色(&C)"},
    {nullptr, "&Add to Custom Colors", "色の追加(&A)"},
    {nullptr, "&Pick Screen Color", "画面の色を取る(&P)"},
    {nullptr, "Hu&e:", "色合い(&E):"},
    {nullptr, "&Sat:", "鮮やかさ(&S):"},
    {nullptr, "&Val:", "明るさ(&V):"},
    {nullptr, "&Red:", "赤(&R):"},
    {nullptr, "&Green:", "緑(&G):"},
    {nullptr, "Bl&ue:", "青(&U):"},
    {nullptr, "A&lpha channel:", "アルファ(&L):"},
    {nullptr, "&HTML:", "&HTML:"},
};

}  // namespace

// The disambiguation and count arguments are ignored, so plural forms and disambiguated texts get
// the same answer as their plain source text.
QString JapaneseQtTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    // The hash table is built from kEntries on the first call; as a function-local static, it is
    // initialised only once, even across threads.
    static const std::unordered_map<std::string, const char*> kTable = [] {
        std::unordered_map<std::string, const char*> table;
        for (const Entry& e : kEntries) {
            // A row with a context is keyed as context, the 0x1F separator, then source; a row
            // without one is keyed by its source alone, so both kinds share one table. When two
            // rows give the same key, emplace keeps the first.
            std::string key = e.context ? std::string(e.context) + '\x1f' + e.source : std::string(e.source);
            table.emplace(std::move(key), e.japanese);
        }
        return table;
    }();
    // A null source text has nothing to look up.
    if (!sourceText) return {};
    // The row with a context is tried first and the context-free row second, so a context row
    // overrides a context-free row with the same source text.
    if (context) {
        const auto in = kTable.find(std::string(context) + '\x1f' + sourceText);
        // The table holds UTF-8, hence fromUtf8.
        if (in != kTable.end()) return QString::fromUtf8(in->second);
    }
    const auto any = kTable.find(sourceText);
    if (any != kTable.end()) return QString::fromUtf8(any->second);
    // An empty string tells Qt there is no translation here, so Qt tries other translators and
    // then shows the English source text.
    return {};
}

void installJapaneseQtTexts()
{
    // Stays null until an application exists, so a call made too early installs nothing and a
    // later call can still install the texts.
    static JapaneseQtTexts* texts = nullptr;
    if (texts || !QCoreApplication::instance()) return;
    // Parented to the application, which deletes the translator when it goes.
    texts = new JapaneseQtTexts(QCoreApplication::instance());
    // Qt searches translators in reverse order of installation, so these texts are looked up
    // before those of translators installed earlier.
    QCoreApplication::installTranslator(texts);
}

}  // namespace perlido
