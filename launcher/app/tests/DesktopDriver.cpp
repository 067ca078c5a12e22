/*
 * Drives the X display from outside through the xdotool program and reads it back as screen
 * pictures. Each query or input runs xdotool once and parses its standard output, so a failure or
 * timeout reads as empty text, zero or an empty list. FindText renders the text itself as a
 * black-on-white stamp of ink and paper points and slides that stamp over the picture, checking a
 * few anchors before every point.
 */
#include "launcher/app/tests/DesktopDriver.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <algorithm>
#include <map>
#include <sstream>
#include <thread>

namespace kv::launcher::road {

namespace {

using namespace std::chrono_literals;

// A run still going after 20 seconds is killed and reaped, and counts as having printed nothing.
constexpr int ProgramLimitMs = 20000;
// A letter's stroke stands this far (largest channel difference) from the paper it is drawn on;
// the paper between the letters stays this near.
constexpr int InkContrast = 90;
constexpr int PaperTolerance = 40;
// Anti-aliased edges differ between renderings: a few points may miss.
constexpr double MissAllowed = 0.04;

std::string RunProgram(const QString& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const auto& argument : arguments) list << QString::fromStdString(argument);
    QProcess process;
    process.start(program, list);
    if (!process.waitForFinished(ProgramLimitMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A non-zero exit discards whatever was printed, so callers see the same empty text as for a
    // timeout.
    return process.exitCode() == 0 ? process.readAllStandardOutput().toStdString() : std::string();
}

std::vector<WindowId> Lines(const std::string& text)
{
    std::vector<WindowId> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The text as the programs draw it: black on white, then split into the points of ink and of
// paper (inside the letters' rectangle), relative to that rectangle's corner. The anchors, a few
// points of full ink and of paper clear of any ink, reject most places at a glance.
struct Stamp {
    std::vector<QPoint> ink;
    std::vector<QPoint> paper;
    std::vector<QPoint> inkAnchors;
    std::vector<QPoint> paperAnchors;
    QSize size;
};

constexpr std::size_t Anchors = 8;

// Picks up to Anchors points evenly by index: with 100 points the picks are 0, 12, 25, 37, 50, 62,
// 75 and 87; with fewer than eight some repeat.
template <class Points>
std::vector<QPoint> Spread(const Points& points)
{
    std::vector<QPoint> chosen;
    for (std::size_t i = 0; i < Anchors && !points.empty(); ++i) chosen.push_back(points[i * points.size() / Anchors]);
    return chosen;
}

Stamp MakeStamp(const QString& text, bool bold, double points)
{
    QFont font = QGuiApplication::font();
    font.setBold(bold);
    font.setPointSizeF(points);
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(4, 4 + metrics.ascent(), text);
    }
    // The bounding box of every pixel that is not pure white, so anti-aliased edges count as part
    // of the letters.
    QRect letters;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 255) letters |= QRect(x, y, 1, 1);
    // A point counts as clear paper only when its whole 5 by 5 neighbourhood is pure white.
    const auto clear = [&](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (qGray(image.pixel(x + dx, y + dy)) < 255) return false;
        return true;
    };
    Stamp stamp;
    stamp.size = letters.size();
    std::vector<QPoint> fullInk, clearPaper;
    for (int y = letters.top(); y <= letters.bottom(); ++y)
        for (int x = letters.left(); x <= letters.right(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            const QPoint point(x - letters.left(), y - letters.top());
            // Grey below 64 is ink and pure white is paper; the grey in between, from
            // anti-aliasing, is in neither list and is never checked.
            if (grey < 64) stamp.ink.push_back(point);
            if (grey == 0) fullInk.push_back(point);
            if (grey == 255) stamp.paper.push_back(point);
            if (grey == 255 && clear(x, y)) clearPaper.push_back(point);
        }
    stamp.inkAnchors = Spread(fullInk);
    stamp.paperAnchors = Spread(clearPaper);
    return stamp;
}

// Reads rows straight from the scan lines, so `at` plus the stamp's size must lie inside the
// picture; FindText's loops keep to that.
bool StampFits(const QImage& picture, const Stamp& stamp, QPoint at)
{
    const auto pixel = [&](QPoint point) {
        return reinterpret_cast<const QRgb*>(picture.constScanLine(at.y() + point.y()))[at.x() + point.x()];
    };
    // The paper colour is read from the picture itself at the first paper anchor, which lets the
    // text match on any plain background colour.
    const QRgb paper = pixel(stamp.paperAnchors.empty() ? stamp.paper.front() : stamp.paperAnchors.front());
    for (std::size_t i = 0; i < Anchors; ++i) {
        if (i < stamp.inkAnchors.size() && Distance(pixel(stamp.inkAnchors[i]), paper) < InkContrast) return false;
        if (i < stamp.paperAnchors.size() && Distance(pixel(stamp.paperAnchors[i]), paper) > PaperTolerance)
            return false;
    }
    // Ink and paper points share one miss budget: 500 points allow 20 misses, and the 21st ends
    // the check.
    const auto allowed = static_cast<std::size_t>(MissAllowed * static_cast<double>(stamp.ink.size() + stamp.paper.size()));
    std::size_t missed = 0;
    for (const QPoint& point : stamp.ink)
        if (Distance(pixel(point), paper) < InkContrast && ++missed > allowed) return false;
    for (const QPoint& point : stamp.paper)
        if (Distance(pixel(point), paper) > PaperTolerance && ++missed > allowed) return false;
    return true;
}

} // namespace

std::string Xdo(const std::vector<std::string>& arguments)
{
    return RunProgram(QStringLiteral("xdotool"), arguments);
}

std::vector<WindowId> VisibleWindows(const std::string& name)
{
    return Lines(Xdo({"search", "--onlyvisible", "--name", name}));
}

std::vector<WindowId> AllVisibleWindows()
{
    // The empty pattern matches every name; depth 1 keeps to the root window's children.
    return Lines(Xdo({"search", "--onlyvisible", "--maxdepth", "1", ""}));
}

pid_t WindowPid(const WindowId& window)
{
    const std::string text = Xdo({"getwindowpid", window});
    return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}

std::string WindowName(const WindowId& window)
{
    std::string name = Xdo({"getwindowname", window});
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

QRect WindowGeometry(const WindowId& window)
{
    std::map<std::string, int> values;
    std::istringstream lines(Xdo({"getwindowgeometry", "--shell", window}));
    // Reads the KEY=value lines of xdotool's shell output, except WINDOW; a missing key reads as 0
    // through the map, so a failed call gives an empty rectangle at the origin.
    for (std::string line; std::getline(lines, line);)
        if (const auto equals = line.find('='); equals != std::string::npos && line.rfind("WINDOW", 0) != 0)
            values[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

QRect ScreenGeometry()
{
    std::istringstream size(Xdo({"getdisplaygeometry"}));
    int width = 0, height = 0;
    size >> width >> height;
    return QRect(0, 0, width, height);
}

void Focus(const WindowId& window)
{
    Xdo({"windowfocus", "--sync", window});
}

void Key(const std::vector<std::string>& keys)
{
    std::vector<std::string> arguments{"key", "--delay", "60"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Xdo(arguments);
}

void Type(const std::string& text)
{
    Xdo({"type", "--delay", "40", text});
}

void Click(QPoint at, int count)
{
    // The pointer move is synced before the click so the press lands at `at`; clicks are 80 ms
    // apart.
    Xdo({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y())});
    Xdo({"click", "--repeat", std::to_string(count), "--delay", "80", "1"});
}

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // `done` is asked once before the deadline is looked at, so even a zero limit checks it, and
    // then again after each 100 ms sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

QImage ScreenPicture()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

void KeepPicture(const QImage& picture, const std::filesystem::path& folder, const std::string& name)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    picture.save(QString::fromStdString((folder / (name + ".png")).string()));
}

std::optional<QRect> FindText(const QImage& shown, const QString& text, QRect area)
{
    const QImage picture = shown.convertToFormat(QImage::Format_RGB32);
    // Clipped to the picture first, so the scan never reads outside it.
    area &= picture.rect();
    // The default size first, then the sizes a user may choose for the menus and panels.
    std::vector<double> sizes{QGuiApplication::font().pointSizeF()};
    // With a default of 10 points the order is 10, 8, 11, 12, 7, 14; each size is tried regular
    // then bold.
    for (const double points : {8.0, 10.0, 11.0, 12.0, 7.0, 14.0})
        if (points != sizes.front()) sizes.push_back(points);
    for (const double points : sizes)
        for (const bool bold : {false, true}) {
            const Stamp stamp = MakeStamp(text, bold, points);
            // Empty text, or a stamp with no ink or no paper point, cannot be matched and is
            // skipped.
            if (stamp.ink.empty() || stamp.paper.empty()) continue;
            // Places are scanned row by row, left to right, and the first that fits wins; the
            // stamp's last row and column stay inside the area.
            for (int y = area.top(); y + stamp.size.height() <= area.bottom() + 1; ++y)
                for (int x = area.left(); x + stamp.size.width() <= area.right() + 1; ++x)
                    if (StampFits(picture, stamp, QPoint(x, y))) return QRect(QPoint(x, y), stamp.size);
        }
    return std::nullopt;
}

} // namespace kv::launcher::road
