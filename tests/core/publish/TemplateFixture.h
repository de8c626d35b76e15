#pragma once

#include "core/publish/TemplateCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace talvero::test {

// A program folder holding a complete "_ProjectTemplate" of small placeholder
// files, each holding its own name, so every copy can be traced to its source.
class TemplateFixture {
public:
    // Bytes that are not ASCII and statements that only look like the marker must
    // come through publishing unchanged.
    static QByteArray PageTemplate() {
        return QByteArrayLiteral(
            "<html><head><script>var txtFile;\nvar TXTFILE; var txtFile ;</script></head>\n"
            "<body>caf\xE9 var txtFile;</body></html>\n");
    }
    static QStringList Components() {
        return {QStringLiteral("JSAdapter"), QStringLiteral("Initializer"), QStringLiteral("VxBase"),
                QStringLiteral("LineBorder"), QStringLiteral("TextArea"), QStringLiteral("ListBox"),
                QStringLiteral("Panel"), QStringLiteral("Button"), QStringLiteral("Scrollbar"),
                QStringLiteral("Label"), QStringLiteral("LabelMultiline"), QStringLiteral("Dialog")};
    }

    TemplateFixture() {
        Write(QStringLiteral("Orvandel.html"), PageTemplate());
        Write(QStringLiteral("Orvandel.swf"), "player");
        for (const QString& c : Components()) Write(QStringLiteral("tessera/%1.swf").arg(c), ("component " + c).toUtf8());
        for (const QString& b : BackgroundNames()) Write(QStringLiteral("backgrounds/%1.swf").arg(b), ("background " + b).toUtf8());
    }

    QString ProgramFolder() const { return m_dir.path() + QLatin1Char('/'); }
    QString TemplatePath() const { return ProgramFolder() + QStringLiteral("_ProjectTemplate/"); }
    QString Path(const QString& relative) const { return TemplatePath() + relative; }

    void Write(const QString& relative, const QByteArray& content) const {
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        QFile file(Path(relative));
        if (file.open(QIODevice::WriteOnly)) file.write(content);
    }
    // Removes a file or a whole folder of the template.
    void Remove(const QString& relative) const {
        if (QFileInfo(Path(relative)).isDir())
            QDir(Path(relative)).removeRecursively();
        else
            QFile::remove(Path(relative));
    }
    QByteArray Read(const QString& relative) const {
        QFile file(Path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

}  // namespace talvero::test
