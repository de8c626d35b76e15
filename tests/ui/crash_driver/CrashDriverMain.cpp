// A main window that opens a document, makes one edit and runs until it is
// killed: the program whose recovery copy the crash test looks for. Arguments:
// the settings file, the document to open and the name of the comment to add.
#include "ScriptedPrompts.h"

#include "core/model/ConversationDocument.h"
#include "core/model/Keys.h"
#include "core/session/DocumentSession.h"
#include "ui/app/AppSettings.h"
#include "ui/app/frmMain.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: %s SETTINGS DOCUMENT COMMENT\n", argv[0]);
        return 2;
    }
    talvero::test::ScriptedPrompts prompts;
    talvero::AppSettings settings(args[1]);
    talvero::frmMain window(prompts, settings, QDir::tempPath() + QLatin1Char('/'));
    if (window.ErrorOccurred) return 1;
    window.ShowAtStartUp(args[2]);
    // Below the document's root comment.
    const int root = window.Document().RootNodeID;
    window.Ops().AddNodeNodule(talvero::BuildConversationKey(talvero::TypeLetter::Nodule, root),
                               talvero::BuildPaletteKey(talvero::TypeLetter::Nodule), 0, args[3], false);
    if (!window.Session().IsModified()) return 3;
    return app.exec();
}
