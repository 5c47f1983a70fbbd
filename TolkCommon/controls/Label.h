// Label: a static text that paints itself: text and background colours, a
// solid or horizontal-gradient background, a font changed attribute by
// attribute, a raised or sunken text shadow, rotated text, text flashing
// on a UI timer, and a link mode in which a click opens the text (a web
// address or a file) with the desktop's URL handler or notifies the parent.
//
// Every setter is virtual, repaints at once (except SetVerticalAlignment,
// which waits for the next paint) and returns the label, so calls chain.
// The static style (alignment bits, kStaticNotify, kStaticCenterImage of
// LabelDrawing.h) is given at construction; SetLink adds or removes
// kStaticNotify, without which clicks go to the parent.
//
// The language shared by all labels only chooses the character-set number
// kept with the font (CharSet); Qt draws every script. GUI thread only.
#pragma once

#include <QCursor>
#include <QFrame>
#include <memory>
#include <optional>

#include "TolkCommon/controls/LabelDrawing.h"

namespace tolk {
class UiTimer;
}

class QPainter;

class Label : public QFrame {
    Q_OBJECT

public:
    enum Type3D { Raised = 0, Sunken = 1 };
    enum BackFillMode { Normal = 0, Gradient = 1 };
    using Language = int;
    using ColorRef = tolk::ColorRef;
    // The code of the parent notification a click sends in notify mode.
    static constexpr int kClickNotification = 0x8200;
    // Longest face name, in characters; a longer one is cut.
    static constexpr int kMaxFaceName = 31;

    explicit Label(const QString& text = QString(), uint32_t staticStyle = tolk::kStaticLeft,
                   QWidget* parent = nullptr);
    ~Label() override;

    virtual Label& SetBkColor(ColorRef colour, ColorRef gradientEnd = 0,
                              BackFillMode mode = Normal);
    virtual Label& SetTextColor(ColorRef colour);
    virtual Label& SetText(const QString& text);
    virtual Label& SetFontBold(int bold);
    // The face name and the character set of the shared language (see
    // tolk::CharSetOfLanguage; the flag matters for language 1 only).
    virtual Label& SetFontName(const QString& faceName, int flag = 0);
    virtual Label& SetFontUnderline(int underline);
    virtual Label& SetFontItalic(int italic);
    virtual Label& SetFontSize(int points);
    virtual Label& SetSunken(int sunken);
    virtual Label& SetBorder(int border);
    virtual Label& SetTransparent(int transparent);
    // Text flashing: the text is hidden every other 500 ms.
    virtual Label& FlashText(int flash);
    // Starts or stops the flash timer with the background flash type, which
    // paints as no flash.
    virtual Label& FlashBackground(int flash);
    virtual Label& SetLink(int link, int notifyParent);
    // The cursor over the label; null: the parent's.
    virtual Label& SetLinkCursor(const QCursor* cursor);
    virtual Label& SetFont3D(int on, Type3D type = Raised);
    // Rotates the text by `degrees` counter-clockwise about the centre.
    virtual Label& SetRotationAngle(unsigned int degrees, int rotation);
    virtual Label& SetText3DHiliteColor(ColorRef colour);
    virtual Label& SetVerticalAlignment(tolk::VerticalAlign alignment);
    // Sets the language of all labels from the install suffix.
    virtual Language SetLanguage(const QString& suffix);

    static Language CurrentLanguage();
    // The text's extent in the label's font, with the frame.
    QSize sizeHint() const override;
    uint32_t StaticStyle() const { return m_staticStyle; }
    const QString& Text() const { return m_text; }
    int FlashType() const { return m_nFlashType; }
    bool FlashTimerRunning() const;
    int CharSet() const { return m_charSet; }
    // Tenths of a degree.
    int Escapement() const { return m_escapement; }

signals:
    // A click in notify mode: the control's identifier and kClickNotification.
    void notified(unsigned int controlId, int code);

protected:
    void UpdateSurface();
    void ReconstructFont();
    void DrawGradientFill(QPainter& painter, const QRect& rect, ColorRef start, ColorRef end,
                          int steps);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The font the setters change: the label's own font when first asked.
    QFont& LogicalFont();
    void ApplyFrame();
    void StartFlash(int type);
    // The colour behind the text: the background colour, or the button face.
    QColor BackgroundColour() const;

    QColor m_crText;
    ColorRef m_crHiColor = 0xFFFFFF;
    std::optional<QFont> m_logFont;
    int m_charSet = 1;
    int m_escapement = 0;
    bool m_bFlashState = false;
    std::unique_ptr<tolk::UiTimer> m_flashTimer;
    bool m_bLink = true;
    bool m_bTransparent = false;
    bool m_bFont3d = false;
    bool m_bNotifyParent = false;
    bool m_bRotation = false;
    bool m_bSunken = false;
    bool m_bBorder = false;
    int m_nFlashType = 0;
    std::optional<QCursor> m_linkCursor;
    Type3D m_3dType = Raised;
    BackFillMode m_fillMode = Normal;
    tolk::VerticalAlign m_verticalAlign = tolk::kAlignTop;
    ColorRef m_crGradient = 0;
    ColorRef m_crBkColor = 0;
    bool m_hasBackgroundBrush = false;
    uint32_t m_staticStyle;
    QString m_text;
};
