// Rasterises the program's SVG pictures when the program is built: into a C++ source of pixel
// arrays, so the bar shows its pictures without loading any SVG code, into the PNG files the
// desktop's icon theme takes, and into the .ico of the Windows program's icon resource.
//
//   quillet_rasterize_icons <output.cpp> <picture.svg>=<scale>[,<scale>...] ...
//   quillet_rasterize_icons --png <picture.svg> <pixels> <output.png>
//   quillet_rasterize_icons --ico <picture.svg> <pixels>[,<pixels>...] <output.ico>
//
// For the source, each picture is rendered at its own size times each scale (the first scale
// should be 1); a PNG is <pixels> square, and so is each image of an .ico.
#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdint>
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

bool ParseSide(const QString& text, const QString& file, int& side)
{
    bool ok = false;
    side = text.toInt(&ok);
    if (!ok || side <= 0 || side > 4096)
        return Fail("bad size '" + text.toStdString() + "' for " + file.toStdString());
    return true;
}

bool WritePng(const QString& file, const QString& pixels, const QString& output)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return Fail("not a picture: " + file.toStdString());
    int side = 0;
    if (!ParseSide(pixels, file, side))
        return false;
    // Written beside and renamed, like the source.
    QSaveFile png(output);
    if (!png.open(QIODevice::WriteOnly) || !Render(renderer, QSize(side, side)).save(&png, "PNG") || !png.commit())
        return Fail("cannot write " + output.toStdString());
    return true;
}

void PutLe(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xffu));
}

// One image of an .ico in the form the shell reads best at that size: up to 64 pixels a 32-bit
// DIB (colour rows bottom-up, straight alpha, then the 1-bit mask that old code paths use), above
// that a PNG, which keeps a 256-pixel image small.
QByteArray IcoImage(const QImage& rendered)
{
    QByteArray data;
    if (rendered.width() > 64) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        rendered.save(&buffer, "PNG");
        return data;
    }
    const QImage image = rendered.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const int maskStride = ((width + 31) / 32) * 4;
    PutLe(data, 40, 4);              // BITMAPINFOHEADER
    PutLe(data, width, 4);
    PutLe(data, 2 * height, 4);      // the colours and the mask, one above the other
    PutLe(data, 1, 2);               // planes
    PutLe(data, 32, 2);              // bits a pixel
    PutLe(data, 0, 4);               // BI_RGB
    PutLe(data, static_cast<std::uint32_t>(height * (width * 4 + maskStride)), 4);
    PutLe(data, 0, 16);              // resolution and palette: none
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            PutLe(data, row[x], 4); // 0xAARRGGBB, written as B G R A
    }
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        QByteArray mask(maskStride, '\0');
        for (int x = 0; x < width; ++x) {
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
        }
        data.append(mask);
    }
    return data;
}

bool WriteIco(const QString& file, const QString& sizes, const QString& output)
{
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return Fail("not a picture: " + file.toStdString());
    std::vector<int> sides;
    std::vector<QByteArray> images;
    for (const QString& text : sizes.split(QLatin1Char(','))) {
        int side = 0;
        if (!ParseSide(text, file, side))
            return false;
        if (side > 256)
            return Fail("an .ico image is at most 256 pixels, not " + text.toStdString());
        sides.push_back(side);
        images.push_back(IcoImage(Render(renderer, QSize(side, side))));
    }
    QByteArray ico;
    PutLe(ico, 0, 2);                // reserved
    PutLe(ico, 1, 2);                // an icon, not a cursor
    PutLe(ico, static_cast<std::uint32_t>(images.size()), 2);
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::uint32_t side = sides[i] == 256 ? 0 : static_cast<std::uint32_t>(sides[i]); // 0 says 256
        PutLe(ico, side, 1);
        PutLe(ico, side, 1);
        PutLe(ico, 0, 2);            // no palette, reserved
        PutLe(ico, 1, 2);            // planes
        PutLe(ico, 32, 2);           // bits a pixel
        PutLe(ico, static_cast<std::uint32_t>(images[i].size()), 4);
        PutLe(ico, offset, 4);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const QByteArray& image : images)
        ico.append(image);
    // Written beside and renamed, like the source.
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size() || !out.commit())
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
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--ico"))
        return WriteIco(arguments[2], arguments[3], arguments[4]) ? 0 : 1;
    if (arguments.size() < 3 || arguments[1].startsWith(QLatin1String("--"))) {
        Fail("usage: quillet_rasterize_icons <output.cpp> <picture.svg>=<scale>[,<scale>...] ...\n"
             "       quillet_rasterize_icons --png <picture.svg> <pixels> <output.png>\n"
             "       quillet_rasterize_icons --ico <picture.svg> <pixels>[,<pixels>...] <output.ico>");
        return 2;
    }
    std::vector<Picture> pictures(static_cast<std::size_t>(arguments.size() - 2));
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        if (!RenderPicture(arguments[i], pictures[static_cast<std::size_t>(i - 2)]))
            return 1;
    }
    return WriteSource(arguments[1].toStdString(), pictures) ? 0 : 1;
}
