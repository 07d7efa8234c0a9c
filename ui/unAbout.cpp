/*
 * Builds the About dialog at fixed pixel positions and turns its clicks into pages opened through
 * the Launcher. The dialog is the event filter of itself and its child widgets, so a typed
 * character passes FormKeyPress before the focused control sees it, and Esc ends in reject(). The
 * two links open their label's own text, so the address shown is the address opened.
 */
#include "ui/unAbout.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include "core/Launcher.h"
#include "ui/EngineIcons.h"
#include "ui/KeyTranslation.h"
#include "ui/LinkLabel.h"
#include "ui/WindowPlacement.h"
#include "ui/stools.h"

namespace quillet {

namespace {
const QColor HeaderGrey(103, 103, 103);
const QColor VersionYellow(255, 255, 128);
} // namespace

// The controls must exist before FormCreate, which writes to lblAppVersion. CustomizeWindowHint
// with only the title hint asks for a caption without a close button.
TfrmAbout::TfrmAbout(Launcher& launcher, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), launcher_(launcher)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFont(UiFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(307, 187);
    CreateControls();
    PlaceAt(this, QPoint(598, 303));
    FormCreate();
}

void TfrmAbout::CreateControls()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 307, 29);
    Panel1->setFrameShape(QFrame::NoFrame);
    // Without this the frame would not paint its background, and the header grey set in its
    // palette would not show.
    Panel1->setAutoFillBackground(true);
    QPalette header = Panel1->palette();
    header.setColor(QPalette::Window, HeaderGrey);
    Panel1->setPalette(header);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(7, 6, 16, 16);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    // Passing the device pixel ratio keeps the icon sharp on scaled screens: at ratio 2 it can
    // hold 32 x 32 pixels for the same 16 x 16 place.
    Image1->setPixmap(AppIcon().pixmap(QSize(16, 16), devicePixelRatioF()));

    lblAppVersion = new QLabel(Panel1);
    lblAppVersion->setObjectName(QStringLiteral("lblAppVersion"));
    QFont versionFont = UiFont(QStringLiteral("Tahoma"), 10);
    versionFont.setBold(true);
    lblAppVersion->setFont(versionFont);
    QPalette version = lblAppVersion->palette();
    version.setColor(QPalette::WindowText, VersionYellow);
    lblAppVersion->setPalette(version);
    lblAppVersion->move(36, 5);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(8, 39, 297, 58);
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setText(QStringLiteral(
        "Quillet is written and looked after by the Quillet team, and is free to use. If the bar saves "
        "you time every day, a small donation helps keep it going. Thank you!"));

    Image3 = new QToolButton(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(8, 106, 62, 31);
    Image3->setAutoRaise(true);
    Image3->setCursor(Qt::PointingHandCursor);
    Image3->setIcon(DonateIcon());
    Image3->setIconSize(QSize(62, 31));
    // A click on the image leaves the keyboard focus where it is, normally on OK.
    Image3->setFocusPolicy(Qt::NoFocus);
    connect(Image3, &QToolButton::clicked, this, &TfrmAbout::Image3Click);

    QFont linkFont = font();
    linkFont.setBold(true);
    Label1 = new LinkLabel(QString::fromLatin1(HomePageAddress), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont([&] { QFont f = linkFont; f.setUnderline(true); return f; }());
    // The width of 140 is only a minimum: the loop below widens the label when its size hint is
    // larger, so a long address is not cut off.
    Label1->setGeometry(88, 104, 140, 13);
    connect(Label1, &LinkLabel::clicked, this, &TfrmAbout::Label1Click);
    Label2 = new LinkLabel(QString::fromLatin1(ProductPageAddress), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(Label1->font());
    Label2->setGeometry(88, 122, 196, 13);
    connect(Label2, &LinkLabel::clicked, this, &TfrmAbout::Label2Click);
    // The addresses size their labels, as auto-sized labels do.
    for (LinkLabel* link : {Label1, Label2})
        link->resize(std::max(link->width(), link->sizeHint().width()), link->height());

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(112, 153, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAbout::btnOKClick);
    btnOK->setFocus();

    // Must come after the last control is made, since findChildren() returns only the widgets that
    // exist by now; one added later would miss the key preview and the tooltip block.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TfrmAbout::FormCreate()
{
    lblAppVersion->setText(QString::fromLatin1(AppVersionText));
    // CreateControls only moved this label, so it has to be fitted to its bold text here.
    lblAppVersion->adjustSize();
}

void TfrmAbout::Label1Click()
{
    launcher_.OpenTarget(ToLocal(Label1->text()));
}

void TfrmAbout::Label2Click()
{
    launcher_.OpenTarget(ToLocal(Label2->text()));
}

void TfrmAbout::Image3Click()
{
    launcher_.OpenTarget(DonationPageAddress);
}

void TfrmAbout::btnOKClick()
{
    accept();
}

// Setting `key` to 0 tells eventFilter to swallow the event; otherwise QDialog's own Esc handling
// would see the same key press after this reject().
void TfrmAbout::FormKeyPress(int& key)
{
    if (key == CharEsc) {
        key = 0;
        reject();
    }
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The window() test limits the preview to widgets of this dialog; a child that is a window of
    // its own keeps its keys.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        int key = KeyChar(*static_cast<QKeyEvent*>(event));
        // A key press with no character skips the preview and goes on to its widget.
        if (key != 0) {
            FormKeyPress(key);
            if (key == 0)
                return true;
        }
    }
    // The dialog shows no tooltips.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace quillet
