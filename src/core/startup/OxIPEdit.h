#pragma once

#include <QColor>
#include <QLineEdit>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>

namespace core {

class TOxIPEdit;

// One octet field of an address box. It takes digits only, hands "." and
// the arrow keys at its edges to the box, and reports its keys and clicks
// as the box's own.
class TOxIPMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    TOxIPMaskEdit(TOxIPEdit* box, int index);

    int index() const { return index_; }
    // Set between entering and leaving the field.
    bool hasFocusFlag() const { return hasFocusFlag_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TOxIPEdit* box_;
    int index_;
    bool hasFocusFlag_ = false;
};

// An IPv4 address entry: four octet fields with painted dots between them.
class TOxIPEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool AutoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor ColorDisabled READ colorDisabled WRITE setColorDisabled)
    Q_PROPERTY(bool Ctrl3D READ ctrl3D WRITE setCtrl3D)
    Q_PROPERTY(BorderStyle BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(QString Text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(quint8 IP1 READ ip1 WRITE setIp1 NOTIFY changed)
    Q_PROPERTY(quint8 IP2 READ ip2 WRITE setIp2 NOTIFY changed)
    Q_PROPERTY(quint8 IP3 READ ip3 WRITE setIp3 NOTIFY changed)
    Q_PROPERTY(quint8 IP4 READ ip4 WRITE setIp4 NOTIFY changed)
    Q_PROPERTY(quint32 IPLong READ ipLong WRITE setIpLong NOTIFY changed)

public:
    enum class BorderStyle { None, Single };
    Q_ENUM(BorderStyle)

    explicit TOxIPEdit(QWidget* parent = nullptr);

    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor colorDisabled() const { return colorDisabled_; }
    void setColorDisabled(const QColor& color);
    bool ctrl3D() const { return ctrl3D_; }
    void setCtrl3D(bool ctrl3D);
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);

    // The address as "a.b.c.d"; empty until an octet is first set.
    QString text() const { return text_; }
    // A text that is not a dotted IPv4 address clears the box and says so;
    // an empty text clears it silently.
    void setText(const QString& text);

    // Octets 1..4, first to last.
    std::uint8_t ip(int index) const;
    void setIp(int index, std::uint8_t value);
    std::uint8_t ip1() const { return ip(1); }
    std::uint8_t ip2() const { return ip(2); }
    std::uint8_t ip3() const { return ip(3); }
    std::uint8_t ip4() const { return ip(4); }
    void setIp1(std::uint8_t value) { setIp(1, value); }
    void setIp2(std::uint8_t value) { setIp(2, value); }
    void setIp3(std::uint8_t value) { setIp(3, value); }
    void setIp4(std::uint8_t value) { setIp(4, value); }

    // The address as it lies in memory in network byte order on a
    // little-endian machine: IP1 in the lowest byte, IP4 in the highest.
    std::uint32_t ipLong() const { return ipLong_; }
    void setIpLong(std::uint32_t value);

    TOxIPMaskEdit* field(int index) const;

    // The size the box takes for a font while AutoSize is on.
    static QSize autoSizeFor(const QFont& font);
    QSize sizeHint() const override;

    // The address a dotted text stands for: four decimal numbers 0..255.
    static std::optional<std::uint32_t> parseAddress(const QString& text);

signals:
    void changed();
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void keyUp(int key, Qt::KeyboardModifiers modifiers);
    void keyPress(QChar character);
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class TOxIPMaskEdit;

    struct Metrics {
        int digitWidth;
        int height;
        int dotWidth;
    };
    static Metrics metricsFor(const QFont& font);

    // Keyboard and edit rules the fields hand over.
    bool moveByArrow(int index, int key);
    void moveToNextField(int index);
    void fieldEdited();

    bool assignOctet(int index, std::uint8_t value);
    void rebuildFromOctets();
    void showAddress(std::uint32_t value);
    void clearAddress();

    QColor fillColor() const;
    void applyFieldLook();
    void layoutFields();
    void applyAutoSize();

    Qt::Alignment alignment_ = Qt::AlignHCenter;
    bool autoSize_ = true;
    QColor color_;
    QColor colorDisabled_;
    bool ctrl3D_ = true;
    BorderStyle borderStyle_ = BorderStyle::Single;
    QString text_;
    std::array<std::uint8_t, 4> octets_{};
    std::uint32_t ipLong_ = 0;
    std::array<TOxIPMaskEdit*, 4> fields_{};
};

} // namespace core
