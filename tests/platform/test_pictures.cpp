// The built-in pictures: present with their sizes, and with the grounds that the screens make
// transparent really transparent, and nothing else.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtTest>

#include <vector>

#include "assets/Pictures.h"

namespace {

// qRgb gives alpha 255, so a comparison with one of these colours also demands an opaque pixel:
// the same colour at half alpha is not equal.
const QRgb maroon = qRgb(128, 0, 0);
const QRgb blue = qRgb(0, 0, 255);
const QRgb olive = qRgb(128, 128, 0);
const QRgb black = qRgb(0, 0, 0);

// One common format for every picture lets whole images, and not just single pixels, be compared
// with each other.
QImage argb(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

QRgb bottomLeft(const QImage& image) {
    return image.pixel(0, image.height() - 1);
}

// Pixels of the ground colour that cannot be reached from the edge through the ground: holes
// in the figure, which a transparent ground would punch through it.
int enclosedGroundPixels(const QImage& image, QRgb ground) {
    const int w = image.width();
    const int h = image.height();
    // One flag per pixel, row by row: in a picture 16 wide, the point (2, 1) has index 1 * 16 + 2
    // = 18.
    std::vector<char> reached(static_cast<size_t>(w * h), 0);
    std::vector<QPoint> todo;
    // The fill starts from the whole border, not from one corner, because a figure touching the
    // edge can cut the outer ground into separate parts. Corners are pushed twice, which the check
    // on seen absorbs.
    for (int x = 0; x < w; ++x) {
        todo.emplace_back(x, 0);
        todo.emplace_back(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        todo.emplace_back(0, y);
        todo.emplace_back(w - 1, y);
    }
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        // Neighbours are pushed without a range check, so this test has to come before the flag
        // and the pixel are read.
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h) continue;
        char& seen = reached[static_cast<size_t>(p.y() * w + p.x())];
        // A pixel is marked when it is taken off the stack, so it may wait there several times but
        // spreads only once; that is what ends the loop.
        if (seen || image.pixel(p) != ground) continue;
        seen = 1;
        // Only the four side neighbours are followed: ground that meets the outer ground just at a
        // corner counts as enclosed.
        todo.emplace_back(p.x() + 1, p.y());
        todo.emplace_back(p.x() - 1, p.y());
        todo.emplace_back(p.x(), p.y() + 1);
        todo.emplace_back(p.x(), p.y() - 1);
    }
    int enclosed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.pixel(x, y) == ground && !reached[static_cast<size_t>(y * w + x)]) ++enclosed;
    return enclosed;
}

// Compares `shown` with `drawn` pixel by pixel: ground pixels must be fully transparent, all
// others opaque and of the drawn colour. Returns the number of opaque pixels.
int checkGroundTransparent(const QImage& shown, const QImage& drawn, QRgb ground) {
    // The loops run over the size of drawn, so shown must be at least as large; the tests compare
    // the sizes first. A mismatch returns -1, which fails the callers' lower bounds of 0 and 30
    // just as too small a figure does.
    int opaque = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb want = drawn.pixel(x, y);
            const QRgb got = shown.pixel(x, y);
            if (want == ground) {
                // Only alpha counts here; the colour left in a transparent pixel is free.
                if (qAlpha(got) != 0) {
                    qWarning("ground pixel %d,%d is not transparent", x, y);
                    return -1;
                }
            } else {
                if (got != want) {
                    qWarning("pixel %d,%d changed from %08x to %08x", x, y, want, got);
                    return -1;
                }
                ++opaque;
            }
        }
    }
    return opaque;
}

}  // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void loadsWithItsSize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRgb>("ground");  // the bottom-left pixel
        QTest::newRow("horse_track") << "horse_track" << QSize(48, 42) << maroon;
        QTest::newRow("horse_blue") << "horse_blue" << QSize(48, 42) << blue;
        QTest::newRow("title") << "title" << QSize(300, 70) << black;
        QTest::newRow("icon") << "icon" << QSize(32, 32) << maroon;
        for (const char* glyph : {"glyph_right", "glyph_left", "glyph_stop", "glyph_man", "glyph_door"})
            QTest::newRow(glyph) << glyph << QSize(32, 16) << olive;
    }

    void loadsWithItsSize() {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QRgb, ground);
        const QPixmap pixmap = assets::picture(name);
        // A failed check leaves the test function at once, so a null picture never reaches the
        // pixel reads below.
        QVERIFY2(!pixmap.isNull(), qPrintable(name));
        QCOMPARE(pixmap.size(), size);
        const QImage image = argb(pixmap);
        QCOMPARE(bottomLeft(image), ground);
        // The figure covers a good part of the picture: not a blank ground.
        int figure = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                figure += image.pixel(x, y) != ground;
        // More than a fifth must be figure. Multiplying avoids the rounding of a division: 48 x 42
        // is 2016 pixels, so 403 fail (2015) and 404 pass (2020).
        QVERIFY2(figure * 5 > size.width() * size.height(), qPrintable(QString::number(figure)));
    }

    void horseTrackStandsOnTheTrackColour() {
        const QImage image = argb(assets::picture("horse_track"));
        for (const QPoint corner : {QPoint(0, 0), QPoint(47, 0), QPoint(0, 41), QPoint(47, 41)})
            QCOMPARE(image.pixel(corner), maroon);
    }

    void horseBlueLosesItsGroundOnly() {
        const QImage drawn = argb(assets::picture("horse_blue"));
        // The ground is cleared by colour wherever it occurs, so blue inside the figure would
        // become a hole; the drawing itself must have none.
        QCOMPARE(enclosedGroundPixels(drawn, blue), 0);
        const QImage shown = argb(assets::transparentByBottomLeft(assets::picture("horse_blue")));
        QCOMPARE(shown.size(), drawn.size());
        QVERIFY(checkGroundTransparent(shown, drawn, blue) > 0);
    }

    void glyphPairShowsEachHalfOnItsOliveGround_data() {
        QTest::addColumn<QString>("name");
        for (const char* glyph : {"glyph_right", "glyph_left", "glyph_stop", "glyph_man", "glyph_door"})
            QTest::newRow(glyph) << glyph;
    }

    void glyphPairShowsEachHalfOnItsOliveGround() {
        QFETCH(QString, name);
        const QImage drawn = argb(assets::picture(name));
        const QIcon icon = assets::glyphPair(name);
        QVERIFY(!icon.isNull());
        // The normal look is the left 16 columns of the 32 x 16 picture, the disabled look the
        // right 16.
        const struct {
            QIcon::Mode mode;
            int left;
        } halves[] = {{QIcon::Normal, 0}, {QIcon::Disabled, 16}};
        QImage shownHalves[2];
        for (int i = 0; i < 2; ++i) {
            const QImage half = drawn.copy(halves[i].left, 0, 16, 16);
            // The right half needs a ground corner of its own, at (16, 15) of the whole picture;
            // loadsWithItsSize looks only at (0, 15).
            QCOMPARE(bottomLeft(half), olive);
            QCOMPARE(enclosedGroundPixels(half, olive), 0);
            shownHalves[i] = argb(icon.pixmap(QSize(16, 16), halves[i].mode));
            QCOMPARE(shownHalves[i].size(), QSize(16, 16));
            QVERIFY(checkGroundTransparent(shownHalves[i], half, olive) > 30);
        }
        // Two halves drawn alike would each pass the pixel checks above, so the difference is
        // checked separately.
        QVERIFY2(shownHalves[0] != shownHalves[1], "the disabled look is the normal one");
    }

    void transparentByBottomLeftClearsEveryPixelOfThatColour() {
        // Bottom-left green also appears at the top right, away from it; red, blue and a
        // half-transparent green must stay.
        QImage image(3, 2, QImage::Format_ARGB32);
        const QRgb green = qRgb(0, 200, 0);
        const QRgb faintGreen = qRgba(0, 200, 0, 128);
        image.setPixel(0, 0, qRgb(255, 0, 0));
        image.setPixel(1, 0, faintGreen);
        image.setPixel(2, 0, green);
        image.setPixel(0, 1, green);
        image.setPixel(1, 1, blue);
        image.setPixel(2, 1, qRgb(255, 0, 0));
        // The ground colour is taken from (0, 1), the bottom-left of this 3 x 2 image, and must
        // match in alpha too for a pixel to be cleared.
        const QImage out = argb(assets::transparentByBottomLeft(QPixmap::fromImage(image)));
        QCOMPARE(qAlpha(out.pixel(0, 1)), 0);
        QCOMPARE(qAlpha(out.pixel(2, 0)), 0);
        QCOMPARE(out.pixel(0, 0), qRgb(255, 0, 0));
        QCOMPARE(out.pixel(1, 1), blue);
        QCOMPARE(out.pixel(2, 1), qRgb(255, 0, 0));
        // Only alpha is compared, since a trip through a pixmap may round the colour of a
        // half-transparent pixel.
        QCOMPARE(qAlpha(out.pixel(1, 0)), 128);
    }

    // An unknown name or a null pixmap gives a null result, which callers can test with isNull.
    void missingPicturesGiveNothing() {
        QVERIFY(assets::picture("no_such_picture").isNull());
        QVERIFY(assets::transparentByBottomLeft(QPixmap()).isNull());
        QVERIFY(assets::glyphPair("no_such_picture").isNull());
    }
};

// QTEST_MAIN creates the application object before the tests run; a QPixmap cannot be used without
// one.
QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
