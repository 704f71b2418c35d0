// TSizeIn: layout and buttons of the size input.
#include "aperture/ui/TSizeIn.h"

#include "platform/qt/widgets/Widgets.h"
#include "platform/qt/QtUi.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace perlido {

TSizeIn::TSizeIn(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(qs(kSizeInputCaption));
    setModal(true);
    // Wide enough for the size form beside the box.
    setFixedSize(440, 112);
    Label1 = new QLabel(QStringLiteral("ＤｺｰﾄﾞＮｏ．"), this);
    Label1->setGeometry(16, 14, 80, 20);
    Label2 = new QLabel(this);
    Label2->setGeometry(100, 14, 140, 20);
    Label3 = new QLabel(QStringLiteral("サイズ"), this);
    Label3->setGeometry(16, 44, 80, 20);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(100, 42, 120, 22);
    FormHint = new QLabel(this);
    FormHint->setGeometry(228, 42, 204, 22);
    FormHint->setForegroundRole(QPalette::PlaceholderText);
    // Keys are filtered as they are typed; the validator keeps pasted text to the same
    // characters.
    auto* filter = new KeyFilter(SizeInput::acceptsKey, this);
    filter->attach(Edit1);
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), Edit1));

    Button1 = new QPushButton(QStringLiteral("Ｏ  Ｋ"), this);
    Button1->setGeometry(130, 76, 80, 25);
    Button2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Button2->setGeometry(230, 76, 80, 25);
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto ok = [this] {
        // A text that does not fit the shape's form is not handed back: the message says
        // what is wrong, and the box keeps it for mending.
        const std::string problem = sizeTextProblem(m_shape, Edit1->text().toStdString());
        if (!problem.empty() && m_ui) {
            m_ui->messageDlg(problem, MsgType::Warning, MsgButtons::Ok);
            Edit1->setFocus();
            return;
        }
        m_closed = SizeInput::Closed::Ok;
        accept();
    };
    connect(Button1, &QPushButton::clicked, this, ok);
    connect(Edit1, &QLineEdit::returnPressed, this, ok);
    connect(Button2, &QPushButton::clicked, this, [this] {
        m_closed = SizeInput::Closed::Cancel;
        reject();
    });
}

SizeInput::Closed TSizeIn::run(SizeInput& input, DesktopUi& ui)
{
    m_shape = input.shape();
    m_ui = &ui;
    Label2->setText(qs(input.label()));
    FormHint->setText(qs(sizeFormHint(input.shape())));
    Edit1->setText(qs(input.box()));
    // Escape and the close box leave this in place.
    m_closed = SizeInput::Closed::Escape;
    ui.execModal(*this);
    input.setBox(Edit1->text().toStdString());
    m_ui = nullptr;
    return m_closed;
}

void TSizeIn::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    Edit1->setFocus();
}

}  // namespace perlido
