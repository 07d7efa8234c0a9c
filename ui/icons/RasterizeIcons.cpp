// Rasterises the program's SVG pictures when the program is built: into a C++ source of pixel
// arrays, so the bar shows its pictures without loading any SVG code, and into the PNG files the
// desktop's icon theme takes.
//
//   quillet_rasterize_icons <output.cpp> <picture.svg>=<scale>[,<scale>...] ...
//   quillet_rasterize_icons --png <picture.svg> <pixels> <output.png>
//
// For the source, each picture is rendered at its own size times each scale (the first scale
// should be 1); a PNG is <pixels> square.
#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Picture {
    std::string name;
    std::vector<QImage> images;
};

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "quillet_rasterize_icons: %s\n", message.c_str());
    return false;
}

QImage Render(QSvgRenderer& renderer, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

bool RenderPicture(const QString& argument, Picture& picture)
{
    const qsizetype equals = argument.lastIndexOf(QLatin1Char('='));
    if (equals <= 0)
        return Fail("expected <picture.svg>=<scales>, got " + argument.toStdString());
    const QString file = argument.left(equals);
    QSvgRenderer renderer(file);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty())
        return Fail("not a picture: " + file.toStdString());
    picture.name = QFileInfo(file).completeBaseName().toStdString();
    for (const QString& text : argument.mid(equals + 1).split(QLatin1Char(','))) {
        bool ok = false;
        const double scale = text.toDouble(&ok);
        if (!ok || scale <= 0 || scale > 16)
            return Fail("bad scale '" + text.toStdString() + "' for " + file.toStdString());
        picture.images.push_back(Render(renderer, renderer.defaultSize() * scale));
    }
    return true;
}

void WritePixels(std::ofstream& out, const QImage& image, const std::string& name)
{
    out << "const std::uint32_t " << name << "[] = {";
    int column = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            char word[16];
            std::snprintf(word, sizeof word, "0x%08xu,", row[x]);
            out << (column++ % 8 == 0 ? "\n    " : " ") << word;
        }
    }
    out << "\n};\n";
}

bool WriteSource(const std::string& path, const std::vector<Picture>& pictures)
{
    // Written beside and renamed, so a failed run leaves no half source that looks up to date.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "// Made by quillet_rasterize_icons from the SVG pictures in ui/icons; not to be edited.\n"
               "#include \"ui/IconPixels.h\"\n\n"
               "namespace quillet {\n\nnamespace {\n\n";
        for (std::size_t p = 0; p < pictures.size(); ++p) {
            for (std::size_t r = 0; r < pictures[p].images.size(); ++r)
                WritePixels(out, pictures[p].images[r], "Pixels" + std::to_string(p) + "_" + std::to_string(r));
            out << "const IconRendering Renderings" << p << "[] = {\n";
            for (std::size_t r = 0; r < pictures[p].images.size(); ++r)
                out << "    {" << pictures[p].images[r].width() << ", " << pictures[p].images[r].height() << ", Pixels"
                    << p << "_" << r << "},\n";
            out << "};\n\n";
        }
        out << "const IconPicture Pictures[] = {\n";
        for (std::size_t p = 0; p < pictures.size(); ++p)
            out << "    {\"" << pictures[p].name << "\", Renderings" << p << "},\n";
        out << "};\n\n} // namespace\n\n"
               "std::span<const IconPicture> CompiledPictures()\n{\n    return Pictures;\n}\n\n"
               "} // namespace quillet\n";
        out.flush();
        if (!out)
            return Fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        return Fail("cannot rename " + temporary + " to " + path);
    return true;
}

bool WritePng(const QString& file, const QString& pixels, const QString& output)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return Fail("not a picture: " + file.toStdString());
    bool ok = false;
    const int side = pixels.toInt(&ok);
    if (!ok || side <= 0 || side > 4096)
        return Fail("bad size '" + pixels.toStdString() + "' for " + file.toStdString());
    // Written beside and renamed, like the source.
    QSaveFile png(output);
    if (!png.open(QIODevice::WriteOnly) || !Render(renderer, QSize(side, side)).save(&png, "PNG") || !png.commit())
        return Fail("cannot write " + output.toStdString());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Text in a picture needs fonts, which need an application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--png"))
        return WritePng(arguments[2], arguments[3], arguments[4]) ? 0 : 1;
    if (arguments.size() < 3 || arguments[1].startsWith(QLatin1String("--"))) {
        Fail("usage: quillet_rasterize_icons <output.cpp> <picture.svg>=<scale>[,<scale>...] ...\n"
             "       quillet_rasterize_icons --png <picture.svg> <pixels> <output.png>");
        return 2;
    }
    std::vector<Picture> pictures(static_cast<std::size_t>(arguments.size() - 2));
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        if (!RenderPicture(arguments[i], pictures[static_cast<std::size_t>(i - 2)]))
            return 1;
    }
    return WriteSource(arguments[1].toStdString(), pictures) ? 0 : 1;
}
