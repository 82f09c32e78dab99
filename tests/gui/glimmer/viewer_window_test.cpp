/*
 * Tests the glimmer viewer window and its helper functions. Pictures go in through
 * ViewerWindow::showPicture, each becoming a new entry at the front of the filmstrip, and the
 * picture view shows whichever entry is selected. The fixture finds the child PictureView
 * "picture" and Filmstrip "filmstrip" and reads what is shown by grabbing the view and sampling
 * its middle. Other tests cover loadPicture's bounded decoding, start options read from the
 * command line, and placeBeside's choice of where the window goes.
 */
#include "viewer/filmstrip.h"
#include "viewer/picture.h"
#include "viewer/picture_view.h"
#include "viewer/viewer_window.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace brindle::viewer;

namespace {

// Saves a solid picture of the given colour and size under dir and returns its path. A failed save
// is only an EXPECT, so the test goes on.
QString writePicture(const QTemporaryDir &dir, const QString &name, Qt::GlobalColor colour, QSize size = {64, 48})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

// m_dir is declared before m_window, so the window is destroyed first and the pictures are deleted
// only after nothing shows them.
class ViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window.show();
        // Waiting for exposure lets the later grab() calls draw a window that has been laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_view = m_window.findChild<PictureView *>(QStringLiteral("picture"));
        m_filmstrip = m_window.findChild<Filmstrip *>(QStringLiteral("filmstrip"));
        ASSERT_TRUE(m_view && m_filmstrip);
    }

    // The colour in the middle of the picture area as the window draws it.
    QColor shownColour() const
    {
        const QImage shot = m_view->grab().toImage();
        return shot.pixelColor(shot.rect().center());
    }

    QString shownPath() const { return m_view->picture().path; }
    QStyle *style() const { return m_window.style(); }

    QTemporaryDir m_dir;
    ViewerWindow m_window;
    PictureView *m_view = nullptr;
    Filmstrip *m_filmstrip = nullptr;
};

} // namespace

TEST_F(ViewerWindowTest, ShowsTheNewestPictureFirstAndGoesThroughTheFilmstrip)
{
    EXPECT_EQ(m_window.windowTitle(), QStringLiteral("Glimmer - Brindle"));
    const QString red = writePicture(m_dir, "red.png", Qt::red);
    const QString green = writePicture(m_dir, "green.png", Qt::green);
    const QString blue = writePicture(m_dir, "blue.png", Qt::blue);
    // Each call puts its picture at the front: after red, green, blue the strip reads blue, green,
    // red.
    for (const QString &path : {red, green, blue})
        m_window.showPicture(path);

    ASSERT_EQ(m_filmstrip->count(), 3);
    EXPECT_EQ(m_filmstrip->pathAt(0), blue);
    EXPECT_EQ(m_filmstrip->pathAt(2), red);
    EXPECT_EQ(shownPath(), blue);
    EXPECT_EQ(shownColour(), QColor(Qt::blue));
    EXPECT_EQ(m_window.findChild<QLabel *>(QStringLiteral("path"))->text(), blue);

    // Right goes to older pictures, Left back to newer ones, without leaving the strip.
    const struct { Qt::Key key; QString path; QColor colour; } steps[] = {
        {Qt::Key_Right, green, Qt::green}, {Qt::Key_Right, red, Qt::red}, {Qt::Key_Right, red, Qt::red},
        {Qt::Key_Left, green, Qt::green}, {Qt::Key_Left, blue, Qt::blue}, {Qt::Key_Left, blue, Qt::blue},
    };
    // Right at the oldest picture (red) and Left at the newest (blue) each stay put, which is why
    // those rows repeat.
    for (const auto &step : steps) {
        QTest::keyClick(&m_window, step.key);
        EXPECT_EQ(shownPath(), step.path);
        EXPECT_EQ(shownColour(), step.colour);
    }

    // A click on a thumbnail shows that picture.
    const QRect oldest = m_filmstrip->visualItemRect(m_filmstrip->item(2));
    QTest::mouseClick(m_filmstrip->viewport(), Qt::LeftButton, {}, oldest.center());
    EXPECT_EQ(shownPath(), red);
    EXPECT_EQ(shownColour(), QColor(Qt::red));

    // A new picture is shown at once, whatever was being looked at.
    m_window.showPicture(green);
    // Green shown again is added as a fourth entry rather than moved from where it was.
    EXPECT_EQ(m_filmstrip->count(), 4);
    EXPECT_EQ(shownPath(), green);
}

TEST_F(ViewerWindowTest, KeepsOnlyTheLastPictures)
{
    const QString path = writePicture(m_dir, "p.png", Qt::yellow);
    // capacity + 3 paths are shown; all but the last name files that do not exist. That still
    // fills the strip.
    for (int i = 0; i < Filmstrip::capacity + 3; ++i)
        m_window.showPicture(i == Filmstrip::capacity + 2 ? path : m_dir.filePath(QString::number(i)));
    EXPECT_EQ(m_filmstrip->count(), Filmstrip::capacity);
    EXPECT_EQ(m_filmstrip->pathAt(0), path);
    // The three oldest, "0" to "2", are pushed out, so the last slot holds "3".
    EXPECT_EQ(m_filmstrip->pathAt(Filmstrip::capacity - 1), m_dir.filePath(QStringLiteral("3")));
}

// True when the image has a pixel of another colour than its corner's inside rect.
bool drawsSomethingIn(const QImage &image, const QRect &rect)
{
    // The top-left pixel stands for the background; the loops include both edges of rect.
    const QRgb background = image.pixel(0, 0);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

TEST_F(ViewerWindowTest, ShowsWhatIsNotAPictureByItsTypeIconAndName)
{
    // The QFile closes as the lambda returns, so the content is on disk before showPicture reads
    // it.
    const auto write = [this](const char *name, const QByteArray &content) {
        QFile file(m_dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    // Kept open to take the first 40 bytes of a real PNG for cut.png: a start that names the type
    // but cannot be decoded.
    QFile whole(writePicture(m_dir, "whole.png", Qt::red, {300, 200}));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // Reading a pipe would wait for a writer that never comes.
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // An existing file is typed by its content: notes.jpg holds text and shows no type. A missing
    // file is typed by its name: missing.jpg shows "JPEG image". The pipe and /dev/zero show no
    // type, and only the last part of the path is shown.
    const struct { QString path; QString shown; } cases[] = {
        {write("report.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n"), "report.pdf\nPDF document"},
        {write("bundle.zip", QByteArray("PK\x03\x04\x14\0\0\0", 8)), "bundle.zip\nZip archive"},
        {write("notes.jpg", "not a picture at all"), "notes.jpg\n"},
        {write("cut.png", whole.read(40)), "cut.png\nPNG image"},
        {m_dir.filePath(QStringLiteral("missing.jpg")), "missing.jpg\nJPEG image"},
        {pipe, "pipe.jpg\n"},
        {QStringLiteral("/dev/zero"), "zero\n"},
        {QStringLiteral("relative/\u00e9\u00e8.gif"), "\u00e9\u00e8.gif\nGIF image"},
    };
    // The warning sign at the filmstrip's thumbnail size, for comparison with each entry.
    const QImage warning = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32).toImage();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        m_window.showPicture(c.path);
        EXPECT_EQ(shownPath(), c.path);
        EXPECT_FALSE(m_view->picture().isReadable());
        EXPECT_TRUE(m_view->message().startsWith(c.shown)) << m_view->message().toStdString();
        EXPECT_EQ(m_view->message().count(QLatin1Char('\n')), 1) << "the name and the type, nothing else";
        EXPECT_FALSE(m_view->message().contains(m_view->picture().problem)) << "no error text";
        // The type's icon is drawn above the middle, in the filmstrip too; no warning sign.
        const QImage shown = m_view->grab().toImage();
        // A 60 by 60 square whose top is 80 pixels above the centre. For a 400 by 300 view that is
        // x 170 to 229, y 70 to 129.
        EXPECT_TRUE(drawsSomethingIn(shown, QRect(shown.width() / 2 - 30, shown.height() / 2 - 80, 60, 60)));
        EXPECT_NE(m_filmstrip->item(0)->icon().pixmap(32).toImage(), warning);
        EXPECT_FALSE(m_filmstrip->isReadableAt(0));
    }
}

TEST(Picture, LargePicturesAreDecodedAtTheBoundSize)
{
    QTemporaryDir dir;
    const struct { const char *name; QSize size; QSize bound; QSize decoded; } cases[] = {
        {"large.jpg", {4000, 3000}, {1366, 768}, {1024, 768}},
        {"tall.png", {600, 2400}, {1366, 768}, {192, 768}},
        {"small.png", {320, 200}, {1366, 768}, {320, 200}},
    };
    for (const auto &c : cases) {
        const QString path = writePicture(dir, QString::fromLatin1(c.name), Qt::darkCyan, c.size);
        // The picture is scaled to fit inside the bound with its shape kept. For 4000 by 3000 the
        // height limits it: 768 / 3000 gives 1024 by 768. For 600 by 2400, 768 / 2400 gives 192 by
        // 768. Pictures already inside the bound keep their size.
        const Picture picture = loadPicture(path, c.bound);
        ASSERT_TRUE(picture.isReadable()) << c.name << picture.problem.toStdString();
        EXPECT_EQ(picture.image.size(), c.decoded) << c.name;
    }
}

TEST(ViewerWindowStart, MinimisedOnlyWhenAsked)
{
    EXPECT_TRUE(startsMinimised({QStringLiteral("glimmer"), QStringLiteral("-minimize")}));
    EXPECT_FALSE(startsMinimised({QStringLiteral("glimmer")}));
    // The first argument is the program's name, so "-minimize" in that place does not count.
    EXPECT_FALSE(startsMinimised({QStringLiteral("-minimize")}));

    ViewerWindow minimised;
    minimised.showAtStart(true);
    EXPECT_TRUE(minimised.isMinimized());
    minimised.comeForward();
    EXPECT_FALSE(minimised.isMinimized());
    EXPECT_TRUE(minimised.isVisible());
    // Escape minimises the window rather than closing it.
    QTest::keyClick(&minimised, Qt::Key_Escape);
    EXPECT_TRUE(minimised.isMinimized());

    ViewerWindow normal;
    normal.showAtStart(false);
    EXPECT_TRUE(normal.isVisible());
    EXPECT_FALSE(normal.isMinimized());
}

TEST(ViewerPlacement, BesideTheProgramsWindowNeverOverIt)
{
    const QRect screen(0, 0, 1366, 768);
    const QSize preferred(880, 620);
    const QSize minimum(320, 260);
    enum Side { Left, Right, Above, Below, Middle };
    // With the progress window at x 363 to 1002 there are 363 pixels free on each side, and left
    // is chosen. In the 800 by 600 area the free strips are 80, 80, 130 and 131 pixels, all below
    // the 320 by 260 minimum, so the window goes to the middle. On the second screen 1020 pixels
    // are free to the right of the clear window.
    const struct { const char *what; QRect area; QRect clear; Side side; } cases[] = {
        {"the progress window in the middle", screen, {363, 214, 640, 339}, Left},
        {"a window on the left", screen, {0, 0, 600, 700}, Right},
        {"a window on the right", screen, {700, 40, 600, 700}, Left},
        {"a wide window at the top", screen, {0, 0, 1366, 300}, Below},
        {"a wide window at the bottom", screen, {0, 400, 1366, 368}, Above},
        {"a window over the whole screen", screen, screen, Middle},
        {"no room beside it", {0, 0, 800, 600}, {80, 130, 640, 339}, Middle},
        {"no window to keep clear", screen, {}, Middle},
        {"a second screen", {1366, 0, 1920, 1080}, {1366, 0, 900, 1080}, Right},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = placeBeside(c.area, c.clear, preferred, minimum);
        // Whatever the side, the window stays inside the area and is no larger than preferred.
        EXPECT_TRUE(c.area.contains(placed));
        switch (c.side) {
        case Left: EXPECT_LT(placed.right(), c.clear.left()); break;
        case Right: EXPECT_GT(placed.left(), c.clear.right()); break;
        case Above: EXPECT_LT(placed.bottom(), c.clear.top()); break;
        case Below: EXPECT_GT(placed.top(), c.clear.bottom()); break;
        case Middle: EXPECT_EQ(placed.center(), c.area.center()); break;
        }
        if (c.side != Middle) {
            EXPECT_FALSE(placed.intersects(c.clear));
            EXPECT_GE(placed.width(), minimum.width());
            EXPECT_GE(placed.height(), minimum.height());
        }
        EXPECT_LE(placed.width(), preferred.width());
        EXPECT_LE(placed.height(), preferred.height());
    }
}

TEST(ViewerPlacement, TheWindowToKeepClearComesFromTheCommandLine)
{
    // "-beside" takes x,y,width,height and may come anywhere after the program name. Negative
    // values are accepted. A missing, short or non-numeric value gives an empty rect.
    const struct { QStringList arguments; QRect clear; } cases[] = {
        {{"glimmer", "-minimize", "-beside", "363,214,640,339"}, {363, 214, 640, 339}},
        {{"glimmer", "-beside", "-20,0,300,200", "-minimize"}, {-20, 0, 300, 200}},
        {{"glimmer"}, {}},
        {{"glimmer", "-beside"}, {}},
        {{"glimmer", "-beside", "1,2,3"}, {}},
        {{"glimmer", "-beside", "a,b,c,d"}, {}},
        {{"-beside", "1,2,3,4"}, {}}, // the program's own name
    };
    for (const auto &c : cases)
        EXPECT_EQ(windowToKeepClear(c.arguments), c.clear) << c.arguments.join(' ').toStdString();

    // On the screen: minimised or not, the window stands beside the one to keep clear.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The left third of the real screen is kept clear, so the window must go to the right of it.
    const QRect clear(screen.left(), screen.top(), screen.width() / 3, screen.height());
    for (const bool minimised : {false, true}) {
        ViewerWindow window;
        // The rect to keep clear is honoured both when the window starts minimised and when it
        // starts normal.
        window.showAtStart(minimised, clear);
        EXPECT_EQ(window.isMinimized(), minimised);
        EXPECT_FALSE(window.geometry().intersects(clear)) << minimised;
        EXPECT_TRUE(screen.contains(window.geometry())) << minimised;
    }
}
