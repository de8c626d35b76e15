// talvero-render-assets: turns the SVG sources under assets/ into the icon and
// picture files the program loads at run time. It runs during the build and
// needs no display: it only uses QCoreApplication, QSvgRenderer and QImage.
//
//   talvero-render-assets ico   IN.svg OUT.ico [SIZE ...]    (default 16 24 32 48)
//   talvero-render-assets png   IN.svg OUT.png SIZE
//   talvero-render-assets bmp   IN.svg OUT.bmp SIZE [#RRGGBB] (24-bit, flattened
//                                                              on the colour, white
//                                                              by default; SIZE is
//                                                              N or WIDTHxHEIGHT)
//   talvero-render-assets sheet OUT.png IN.svg ...           (review sheet: one row
//                                                              per icon)
//
// ICO files are written here rather than through an image-format plugin: the
// plugin stores one picture per file, while the drag icons and tree pictures
// want several sizes in one file. Entries up to 255 px are 32-bit DIBs with an
// AND mask (readable everywhere); a 256 px entry is stored as PNG.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>
#include <QSvgRenderer>

#include <cstdio>

namespace {

constexpr int kMaxSize = 1024;

void fail(const QString& message) {
    std::fprintf(stderr, "talvero-render-assets: %s\n", qPrintable(message));
}

void usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  talvero-render-assets ico   IN.svg OUT.ico [SIZE ...]\n"
                 "  talvero-render-assets png   IN.svg OUT.png SIZE\n"
                 "  talvero-render-assets bmp   IN.svg OUT.bmp SIZE|WxH [#RRGGBB]\n"
                 "  talvero-render-assets sheet OUT.png IN.svg ...\n");
}

bool parseSize(const QString& text, int* size) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > kMaxSize) {
        fail(QStringLiteral("bad size \"%1\" (1 to %2)").arg(text).arg(kMaxSize));
        return false;
    }
    *size = value;
    return true;
}

// "N" for a square picture or "WIDTHxHEIGHT".
bool parseDimensions(const QString& text, int* width, int* height) {
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() == 1) {
        if (!parseSize(text, width)) return false;
        *height = *width;
        return true;
    }
    return parts.size() == 2 && parseSize(parts.at(0), width) && parseSize(parts.at(1), height);
}

// Renders the whole SVG canvas into a square transparent image.
bool render(QSvgRenderer& svg, int size, QImage* out) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        svg.render(&painter, QRectF(0, 0, size, size));
    }
    *out = image.convertToFormat(QImage::Format_ARGB32);
    return true;
}

bool load(const QString& path, QSvgRenderer* svg) {
    if (!QFileInfo::exists(path)) {
        fail(QStringLiteral("no such file: %1").arg(path));
        return false;
    }
    if (!svg->load(path) || !svg->isValid()) {
        fail(QStringLiteral("not a valid SVG: %1").arg(path));
        return false;
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& data) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        fail(QStringLiteral("cannot create folder %1").arg(info.absolutePath()));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        fail(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

void putU16(QByteArray& data, quint32 value) {
    data.append(char(value & 0xff));
    data.append(char((value >> 8) & 0xff));
}

void putU32(QByteArray& data, quint32 value) {
    putU16(data, value & 0xffff);
    putU16(data, value >> 16);
}

// BITMAPINFOHEADER for a bottom-up, uncompressed bitmap.
void putInfoHeader(QByteArray& data, int width, int height, int bitCount, quint32 imageBytes) {
    putU32(data, 40);
    putU32(data, quint32(width));
    putU32(data, quint32(height));
    putU16(data, 1);
    putU16(data, quint32(bitCount));
    putU32(data, 0);  // BI_RGB
    putU32(data, imageBytes);
    putU32(data, 2835);  // 72 dpi
    putU32(data, 2835);
    putU32(data, 0);
    putU32(data, 0);
}

// One ICO entry as a 32-bit DIB: colour rows bottom-up in BGRA, then the
// 1-bit AND mask (set where the picture is fully transparent).
QByteArray dibEntry(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    const int maskStride = ((w + 31) / 32) * 4;
    const quint32 imageBytes = quint32(w * h * 4 + maskStride * h);
    QByteArray data;
    data.reserve(40 + int(imageBytes));
    putInfoHeader(data, w, h * 2, 32, imageBytes);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            data.append(char(qBlue(line[x])));
            data.append(char(qGreen(line[x])));
            data.append(char(qRed(line[x])));
            data.append(char(qAlpha(line[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        data.append(row);
    }
    return data;
}

QByteArray pngBytes(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

int commandIco(QSvgRenderer& svg, const QString& out, QList<int> sizes) {
    if (sizes.isEmpty()) sizes = {16, 24, 32, 48};
    for (int size : sizes) {
        if (size > 256) {
            fail(QStringLiteral("ICO entries are at most 256 px"));
            return 1;
        }
    }
    QList<QByteArray> entries;
    for (int size : sizes) {
        QImage image;
        render(svg, size, &image);
        entries.append(size >= 256 ? pngBytes(image) : dibEntry(image));
    }
    QByteArray data;
    putU16(data, 0);  // reserved
    putU16(data, 1);  // icon
    putU16(data, quint32(sizes.size()));
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        const int size = sizes.at(i);
        data.append(char(size >= 256 ? 0 : size));  // width
        data.append(char(size >= 256 ? 0 : size));  // height
        data.append('\0');                          // palette colours
        data.append('\0');                          // reserved
        putU16(data, 1);                            // planes
        putU16(data, 32);                           // bits per pixel
        putU32(data, quint32(entries.at(i).size()));
        putU32(data, offset);
        offset += quint32(entries.at(i).size());
    }
    for (const QByteArray& entry : entries) data.append(entry);
    return writeFile(out, data) ? 0 : 1;
}

int commandPng(QSvgRenderer& svg, const QString& out, int size) {
    QImage image;
    render(svg, size, &image);
    return writeFile(out, pngBytes(image)) ? 0 : 1;
}

// A 24-bit BMP: the picture flattened on an opaque background colour. The SVG
// canvas is stretched over the whole bitmap, so a non-square bitmap wants a
// canvas of the same proportions.
int commandBmp(QSvgRenderer& svg, const QString& out, int width, int height, const QColor& background) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        svg.render(&painter, QRectF(0, 0, width, height));
    }
    const int stride = ((width * 3 + 3) / 4) * 4;
    const quint32 imageBytes = quint32(stride * height);
    QByteArray data;
    data.append("BM", 2);
    putU32(data, 14 + 40 + imageBytes);
    putU32(data, 0);
    putU32(data, 14 + 40);
    putInfoHeader(data, width, height, 24, imageBytes);
    for (int y = height - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(stride, '\0');
        for (int x = 0; x < width; ++x) {
            row[x * 3] = char(qBlue(line[x]));
            row[x * 3 + 1] = char(qGreen(line[x]));
            row[x * 3 + 2] = char(qRed(line[x]));
        }
        data.append(row);
    }
    return writeFile(out, data) ? 0 : 1;
}

// Review sheet: for every icon one row with the sizes 16, 32 and 64 on white,
// the same on light grey, then the 16 px picture magnified four times with
// square pixels, so that its pixel grid can be judged.
int commandSheet(const QString& out, const QStringList& inputs) {
    const int sizes[] = {16, 32, 64};
    const int sizeCount = 3;
    const int rows = int(inputs.size());
    const int cell = 72;
    const int zoom = 4;
    const int columns = 2 * sizeCount + 1;
    const QColor backgrounds[2] = {QColor(Qt::white), QColor(0xd9, 0xdc, 0xe1)};
    QImage sheet(columns * cell + 8, rows * cell + 8, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x9a, 0xa0, 0xa8));
    QPainter painter(&sheet);
    for (int row = 0; row < rows; ++row) {
        QSvgRenderer svg;
        if (!load(inputs.at(row), &svg)) return 1;
        std::printf("row %2d: %s\n", row + 1, qPrintable(QFileInfo(inputs.at(row)).completeBaseName()));
        const int top = 4 + row * cell;
        for (int b = 0; b < 2; ++b) {
            for (int s = 0; s < sizeCount; ++s) {
                const int left = 4 + (b * sizeCount + s) * cell;
                painter.fillRect(left + 1, top + 1, cell - 2, cell - 2, backgrounds[b]);
                QImage icon;
                render(svg, sizes[s], &icon);
                const int offset = (cell - sizes[s]) / 2;
                painter.drawImage(left + offset, top + offset, icon);
            }
        }
        const int left = 4 + 2 * sizeCount * cell;
        painter.fillRect(left + 1, top + 1, cell - 2, cell - 2, backgrounds[1]);
        QImage icon;
        render(svg, 16, &icon);
        const QImage big = icon.scaled(16 * zoom, 16 * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        painter.drawImage(left + (cell - 16 * zoom) / 2, top + (cell - 16 * zoom) / 2, big);
    }
    painter.end();
    return writeFile(out, pngBytes(sheet.convertToFormat(QImage::Format_ARGB32))) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        usage();
        return 2;
    }
    const QString command = args.at(0);

    if (command == QLatin1String("sheet")) return commandSheet(args.at(1), args.mid(2));

    QSvgRenderer svg;
    if (!load(args.at(1), &svg)) return 1;
    const QString out = args.at(2);

    if (command == QLatin1String("ico")) {
        QList<int> sizes;
        for (const QString& text : args.mid(3)) {
            int size = 0;
            if (!parseSize(text, &size)) return 2;
            sizes.append(size);
        }
        return commandIco(svg, out, sizes);
    }
    if (command == QLatin1String("png") || command == QLatin1String("bmp")) {
        int width = 0;
        int height = 0;
        const bool sized = args.size() >= 4 && (command == QLatin1String("png")
                                                    ? parseSize(args.at(3), &width)
                                                    : parseDimensions(args.at(3), &width, &height));
        if (!sized) {
            usage();
            return 2;
        }
        if (command == QLatin1String("png")) return commandPng(svg, out, width);
        QColor background(Qt::white);
        if (args.size() > 4) {
            background = QColor::fromString(args.at(4));
            if (!background.isValid()) {
                fail(QStringLiteral("bad colour \"%1\"").arg(args.at(4)));
                return 2;
            }
        }
        return commandBmp(svg, out, width, height, background);
    }
    usage();
    return 2;
}
