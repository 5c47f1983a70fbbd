/*
 * Setters store a colour, flag, angle or text, and paintEvent turns that state into a background,
 * then the text, then its shadow. Font setters change one kept font and hand the whole of it to Qt
 * through ReconstructFont. Alignment and gradient arithmetic come from the functions of
 * LabelDrawing. A timer owned by the label flips a phase flag that paintEvent reads, and clicks
 * are routed by the notify bit that SetLink keeps in the static style.
 */
#include "TolkCommon/controls/Label.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "Platform/process/ProcessState.h"
#include "Platform/ui/UiTimer.h"
#include "TolkCommon/controls/QtDialogControls.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kFlashInterval = 500ms;
constexpr int kGradientSteps = 100;

// Shared by all labels; GUI thread only.
Label::Language g_language = 0;
// 0 is the value before any SetLanguage call; LanguageOfSuffix does not return it, and
// CharSetOfLanguage answers it with the default character set.
const tolk::ProcessStateReset g_forgetLanguage([] { g_language = 0; });

QColor ToQColor(tolk::ColorRef colour) {
    return QColor(tolk::RedOf(colour), tolk::GreenOf(colour), tolk::BlueOf(colour));
}

// Qt's drawing flags for the label's text format flags. As in a static
// text, "&" marks the next character as the mnemonic ("&&" draws one "&").
int QtTextFlags(uint32_t format) {
    int flags = Qt::AlignLeft | Qt::TextShowMnemonic;
    if (format & tolk::kTextCenter) flags = Qt::AlignHCenter;
    if (format & tolk::kTextRight) flags = Qt::AlignRight;
    if (format & tolk::kTextVCenter) {
        flags |= Qt::AlignVCenter;
    } else if (format & tolk::kTextBottom) {
        flags |= Qt::AlignBottom;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & tolk::kTextWordBreak) flags |= Qt::TextWordWrap;
    if (format & tolk::kTextSingleLine) flags |= Qt::TextSingleLine;
    return flags;
}

}  // namespace

Label::Label(const QString& text, uint32_t staticStyle, QWidget* parent)
    : QFrame(parent),
      m_crText(palette().color(QPalette::WindowText)),
      m_staticStyle(staticStyle),
      m_text(text) {}

// Defined here because the header only declares UiTimer, and the unique_ptr needs the complete
// type to destroy it.
Label::~Label() = default;

Label::Language Label::CurrentLanguage() {
    return g_language;
}

QSize Label::sizeHint() const {
    QString text = m_text;
    // Each "\r\n" must count as one line break when measured. Only the copy is changed, since
    // LabelTextFlags looks for "\r\n" in the stored text.
    text.replace("\r\n", "\n");
    const int frame = 2 * frameWidth();
    return fontMetrics().size(0, text) + QSize(frame, frame);
}

QFont& Label::LogicalFont() {
    // Copied once, then kept: a font given to the widget directly after this is replaced by the
    // kept one at the next ReconstructFont.
    if (!m_logFont) m_logFont = font();
    return *m_logFont;
}

void Label::ReconstructFont() {
    setFont(LogicalFont());
}

void Label::UpdateSurface() {
    // The label repaints at once, while the parent's area behind it is only queued; a transparent
    // label fills no background itself and relies on what the parent draws there.
    repaint();
    if (QWidget* parent = parentWidget()) parent->update(geometry());
}

QColor Label::BackgroundColour() const {
    // The flag tells a chosen colour from the initial 0, which would otherwise paint as black.
    return m_hasBackgroundBrush ? ToQColor(m_crBkColor) : palette().color(QPalette::Button);
}

Label& Label::SetBkColor(ColorRef colour, ColorRef gradientEnd, BackFillMode mode) {
    m_crBkColor = colour;
    m_crGradient = gradientEnd;
    m_fillMode = mode;
    m_hasBackgroundBrush = mode == Normal;
    UpdateSurface();
    return *this;
}

Label& Label::SetTextColor(ColorRef colour) {
    m_crText = ToQColor(colour);
    UpdateSurface();
    return *this;
}

Label& Label::SetText(const QString& text) {
    m_text = text;
    UpdateSurface();
    return *this;
}

Label& Label::SetFontBold(int bold) {
    LogicalFont().setWeight(bold ? QFont::Bold : QFont::Normal);
    ReconstructFont();
    UpdateSurface();
    return *this;
}

Label& Label::SetFontName(const QString& faceName, int flag) {
    // Taken from the shared language at this moment; a later SetLanguage leaves it as it is until
    // the next SetFontName.
    m_charSet = tolk::CharSetOfLanguage(g_language, flag != 0);
    LogicalFont().setFamily(faceName.left(kMaxFaceName));
    ReconstructFont();
    UpdateSurface();
    return *this;
}

Label& Label::SetFontUnderline(int underline) {
    LogicalFont().setUnderline(underline != 0);
    ReconstructFont();
    UpdateSurface();
    return *this;
}

Label& Label::SetFontItalic(int italic) {
    LogicalFont().setItalic(italic != 0);
    ReconstructFont();
    UpdateSurface();
    return *this;
}

Label& Label::SetFontSize(int points) {
    LogicalFont().setPointSize(points);
    ReconstructFont();
    UpdateSurface();
    return *this;
}

void Label::ApplyFrame() {
    // A border wins over the sunken look. Both flags are kept, so removing the border brings a
    // sunken frame back.
    if (m_bBorder) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
    } else if (m_bSunken) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    setLineWidth(1);
}

Label& Label::SetSunken(int sunken) {
    m_bSunken = sunken != 0;
    ApplyFrame();
    return *this;
}

Label& Label::SetBorder(int border) {
    m_bBorder = border != 0;
    ApplyFrame();
    return *this;
}

Label& Label::SetTransparent(int transparent) {
    m_bTransparent = transparent != 0;
    UpdateSurface();
    return *this;
}

void Label::StartFlash(int type) {
    m_bFlashState = false;
    // Text and background flashing share this one timer and the type field, so starting either
    // replaces the other. The callback captures the label, which owns the timer.
    m_flashTimer = tolk::MakeUiTimer([this] {
        m_bFlashState = !m_bFlashState;
        UpdateSurface();
    });
    m_flashTimer->Start(kFlashInterval, false);
    m_nFlashType = type;
}

bool Label::FlashTimerRunning() const {
    return m_flashTimer && m_flashTimer->IsActive();
}

Label& Label::FlashText(int flash) {
    m_flashTimer.reset();
    if (flash) {
        StartFlash(1);
    } else {
        m_nFlashType = 0;
    }
    return *this;
}

Label& Label::FlashBackground(int flash) {
    m_flashTimer.reset();
    if (flash) StartFlash(2);
    return *this;
}

Label& Label::SetLink(int link, int notifyParent) {
    m_bLink = link != 0;
    m_bNotifyParent = notifyParent != 0;
    // mousePressEvent tests this bit and not m_bLink, so notifyParent has no effect while the bit
    // is clear.
    if (m_bLink) {
        m_staticStyle |= tolk::kStaticNotify;
    } else {
        m_staticStyle &= ~static_cast<uint32_t>(tolk::kStaticNotify);
    }
    return *this;
}

Label& Label::SetLinkCursor(const QCursor* cursor) {
    if (cursor) {
        m_linkCursor = *cursor;
        setCursor(*cursor);
    } else {
        m_linkCursor.reset();
        unsetCursor();
    }
    return *this;
}

Label& Label::SetFont3D(int on, Type3D type) {
    m_bFont3d = on != 0;
    m_3dType = type;
    UpdateSurface();
    return *this;
}

Label& Label::SetRotationAngle(unsigned int degrees, int rotation) {
    // Whole turns are dropped before scaling to tenths: 450 degrees becomes 90 and is stored as
    // 900. The angle is kept even when rotation is 0, but paintEvent then draws the text upright.
    m_escapement = static_cast<int>(degrees % 360) * 10;
    m_bRotation = rotation != 0;
    ReconstructFont();
    UpdateSurface();
    return *this;
}

Label& Label::SetText3DHiliteColor(ColorRef colour) {
    m_crHiColor = colour;
    UpdateSurface();
    return *this;
}

Label& Label::SetVerticalAlignment(tolk::VerticalAlign alignment) {
    m_verticalAlign = alignment;
    return *this;
}

Label::Language Label::SetLanguage(const QString& suffix) {
    // Changes the language for every label, not just this one, though character sets already
    // stored in labels stay.
    g_language = tolk::LanguageOfSuffix(suffix.toStdString());
    return g_language;
}

void Label::DrawGradientFill(QPainter& painter, const QRect& rect, ColorRef start, ColorRef end,
                             int steps) {
    // One past the last pixel, as GradientBands expects; QRect::right() would be one less and
    // leave a column unpainted.
    const int right = rect.left() + rect.width();
    for (const tolk::GradientBand& band :
         tolk::GradientBands(rect.left(), right, start, end, steps)) {
        painter.fillRect(QRect(band.left, rect.top(), band.right - band.left, rect.height()),
                         ToQColor(band.colour));
    }
}

void Label::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);  // the frame
    QPainter painter(this);
    const QRect client = contentsRect();
    if (!m_bTransparent) {
        if (m_fillMode == Normal) {
            painter.fillRect(client, BackgroundColour());
        } else {
            DrawGradientFill(painter, client, m_crBkColor, m_crGradient, kGradientSteps);
        }
    }
    // The hidden phase of a text flash draws the text in the colour behind it.
    const bool hidden = m_nFlashType == 1 && !m_bFlashState;
    // The text is still drawn in the hidden phase, only in the background colour, so the rest of
    // the painting takes the same path.
    painter.setPen(hidden ? BackgroundColour() : m_crText);
    QString text = m_text;
    text.replace("\r\n", "\n");
    if (m_bRotation) {
        // The origin moves to the centre before turning, so the text's baseline starts at the
        // centre and swings about it.
        painter.translate(client.left() + client.width() / 2, client.top() + client.height() / 2);
        // Qt turns clockwise for positive angles, hence the minus: a stored 900 becomes -90, a
        // quarter turn counter-clockwise. This branch returns early, so alignment flags and the 3D
        // shadow do not apply to rotated text.
        painter.rotate(-m_escapement / 10.0);
        painter.drawText(0, 0, text);
        return;
    }
    // Passes the stored text, not the converted copy, because the presence of "\r\n" decides
    // whether a centre-image label is drawn on a single line.
    const int flags =
        QtTextFlags(tolk::LabelTextFlags(m_staticStyle, m_text.toStdString(), m_verticalAlign));
    painter.drawText(client, flags, text);
    if (m_bFont3d) {
        painter.setPen(ToQColor(m_crHiColor));
        // The highlight copy is drawn over the text, one pixel up and left for Raised, one pixel
        // down and right for Sunken.
        const int offset = m_3dType == Raised ? -1 : 1;
        painter.drawText(client.translated(offset, offset), flags, text);
    }
}

void Label::mousePressEvent(QMouseEvent* event) {
    if (!(m_staticStyle & tolk::kStaticNotify)) {
        event->ignore();  // a label without the notify style is not clicked
        return;
    }
    if (m_bNotifyParent) {
        // The base handler still runs after the signal, so a connected slot must not delete the
        // label directly; deleteLater is the way.
        emit notified(tolk::ControlId(this), kClickNotification);
    } else {
        // A link only: the desktop opens it, whatever the text says.
        QDesktopServices::openUrl(QUrl::fromUserInput(m_text.trimmed()));
    }
    QFrame::mousePressEvent(event);
}
