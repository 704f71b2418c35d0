// TCalibration: the calibration page, the measure and the factors of a print queue.
#include "app/ui/TCalibration.h"

#include "app/CalibrationCommand.h"
#include "job/TrueSize.h"
#include "platform/Errors.h"
#include "platform/qt/DesktopPrinter.h"
#include "platform/qt/QtPrinters.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

#include <cmath>
#include <cstdio>

namespace perlido {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.c_str()); }

// The page set-up's paper under its own name when it is one of the named papers.
PaperSize namedPaper(const PageGeometry& g)
{
    // A paper matches when both its width and height are within 1 mm, so a set-up paper of 210.3 ×
    // 296.8 mm is treated as A4; if nothing matches, the set-up's own paper is used.
    for (const char* name : {"A4", "A3", "Letter"}) {
        const PaperSize* p = findPaper(name);
        if (p && std::fabs(p->widthMm - g.paper.widthMm) < 1 && std::fabs(p->heightMm - g.paper.heightMm) < 1) return *p;
    }
    return g.paper;
}

}  // namespace

TCalibration::TCalibration(SettingsExtras& extras, DesktopPrinter& printer, Ui& ui, std::function<void()> saved,
                           QWidget* parent)
    : QDialog(parent), m_extras(extras), m_printer(printer), m_ui(ui), m_saved(std::move(saved))
{
    setWindowTitle(QStringLiteral("プリンタの校正"));
    auto* grid = new QGridLayout(this);
    QueueLabel = new QLabel(this);
    FrameLabel = new QLabel(this);
    FactorsLabel = new QLabel(this);
    auto* help = new QLabel(QStringLiteral("校正ページを実寸で印刷し、枠の外側の幅と高さを定規で 0.1 mm 単位まで測って\n"
                                           "入力して下さい。係数はこのプリンタへの印刷すべてに掛かります（PDF には掛かりません）。"),
                            this);
    WidthEdit = new QLineEdit(this);
    HeightEdit = new QLineEdit(this);
    PrintButton = new QPushButton(QStringLiteral("校正ページ印刷"), this);
    SaveButton = new QPushButton(QStringLiteral("保存"), this);
    ClearButton = new QPushButton(QStringLiteral("校正解除"), this);
    CloseButton = new QPushButton(QStringLiteral("閉じる"), this);
    // Without this, pressing Enter in a measure field could press a button such as print or save.
    for (QPushButton* b : {PrintButton, SaveButton, ClearButton, CloseButton}) b->setAutoDefault(false);
    grid->addWidget(QueueLabel, 0, 0, 1, 4);
    grid->addWidget(help, 1, 0, 1, 4);
    grid->addWidget(FrameLabel, 2, 0, 1, 3);
    grid->addWidget(PrintButton, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("測った幅 (mm) :"), this), 3, 0);
    grid->addWidget(WidthEdit, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("測った高さ (mm) :"), this), 3, 2);
    grid->addWidget(HeightEdit, 3, 3);
    grid->addWidget(FactorsLabel, 4, 0, 1, 4);
    grid->addWidget(SaveButton, 5, 1);
    grid->addWidget(ClearButton, 5, 2);
    grid->addWidget(CloseButton, 5, 3);
    connect(PrintButton, &QPushButton::clicked, this, [this] { printPage(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { clear(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { accept(); });
}

std::string TCalibration::queue() const
{
    // PDF output has no printer queue; the empty string stands for "no printer", and showQueue()
    // then disables printing and saving.
    if (m_printer.setup().outputFormat() == QPrinter::PdfFormat) return {};
    return m_printer.setup().printerName().toStdString();
}

void TCalibration::showQueue()
{
    const std::string q = queue();
    QueueLabel->setText(q.empty() ? QStringLiteral("プリンタ: （選択されていません。「ﾌﾟﾘﾝﾀ設定」で選んで下さい）")
                                  : qs("プリンタ: " + q));
    // This A4 text stays on the label when there is no queue or the printer probe fails.
    std::string frame = "枠: 幅 180 mm、高さ 250 mm（A4）";
    if (!q.empty()) {
        try {
            const PaperSize paper = namedPaper(m_printer.pageSetup());
            const SystemPrinter probe(q, paper, DesktopPrinter::kDpi);
            const CalibrationFrame f = calibrationFrame(probe.deviceCaps());
            frame = "枠: 幅 " + std::to_string(f.widthMm) + " mm、高さ " + std::to_string(f.heightMm) + " mm";
        } catch (const PerlidoError&) {
        }
    }
    FrameLabel->setText(qs(frame));
    std::string error;
    // A stored value is looked up only for a real queue; if nothing is returned but error is set,
    // the error text replaces "校正: なし".
    const std::optional<Calibration> c = q.empty() ? std::nullopt : storedCalibration(m_extras, q, &error);
    std::string factors = "校正: なし";
    // The title starts with "  校正"; that prefix is cut off and "校正:" is put in its place.
    if (c) factors = "校正:" + calibrationTitle(*c).substr(std::string("  校正").size());
    else if (!error.empty()) factors = error;
    FactorsLabel->setText(qs(factors));
    PrintButton->setEnabled(!q.empty());
    SaveButton->setEnabled(!q.empty());
    // Clearing is possible only when this queue has a stored calibration.
    ClearButton->setEnabled(c.has_value());
}

void TCalibration::printPage()
{
    const std::string q = queue();
    if (q.empty()) return;
    try {
        // Uses the same paper and resolution as the probe in save(), so the printed frame matches
        // the frame the factors are computed against.
        SystemPrinter printer(q, namedPaper(m_printer.pageSetup()), DesktopPrinter::kDpi);
        printer.setTitle("Perlido 校正ページ");
        printer.beginDoc();
        drawCalibrationPage(printer.canvas(), printer.deviceCaps(), q);
        printer.endDoc();
        printer.finish();
    } catch (const PerlidoError& e) {
        m_ui.messageDlg(describeError(e, e.context()), MsgType::Error, MsgButtons::Ok);
    }
}

bool TCalibration::save()
{
    const std::string q = queue();
    if (q.empty()) return false;
    // The two fields are joined as "WxH" for parseMeasure; entering 179.6 and 250.8 gives
    // "179.6x250.8".
    const std::string text = WidthEdit->text().trimmed().toStdString() + "x" + HeightEdit->text().trimmed().toStdString();
    const std::optional<std::pair<double, double>> measure = parseMeasure(text);
    if (!measure) {
        m_ui.messageDlg("測った幅と高さを mm で入力して下さい（例 179.6 と 250.8）", MsgType::Error, MsgButtons::Ok);
        return false;
    }
    CalibrationFrame frame;
    try {
        // The expected frame comes from a new probe of the printer, not from the label text, so it
        // follows the current page set-up.
        const SystemPrinter probe(q, namedPaper(m_printer.pageSetup()), DesktopPrinter::kDpi);
        frame = calibrationFrame(probe.deviceCaps());
    } catch (const PerlidoError& e) {
        m_ui.messageDlg(describeError(e, e.context()), MsgType::Error, MsgButtons::Ok);
        return false;
    }
    const Calibration c = calibrationFromMeasure(frame, measure->first, measure->second);
    // A non-empty message means the factors are rejected; nothing is stored and the shown values
    // stay as they were.
    const std::string refusal = calibrationRangeMessage(c);
    if (!refusal.empty()) {
        m_ui.messageDlg(refusal, MsgType::Error, MsgButtons::Ok);
        return false;
    }
    // The factors are written into the extras before the saved callback runs, so the callback sees
    // them; the labels are then refreshed.
    storeCalibration(m_extras, q, c);
    if (m_saved) m_saved();
    showQueue();
    return true;
}

void TCalibration::clear()
{
    const std::string q = queue();
    if (q.empty()) return;
    // Same order as save(): remove from the extras, run the callback, refresh the labels.
    removeCalibration(m_extras, q);
    if (m_saved) m_saved();
    showQueue();
}

}  // namespace perlido
