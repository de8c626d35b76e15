/*
 * Times, by hand, opening a large document through the window's Open command, whose file name
 * comes from the scripted prompts. It then times showing a response's panel and closing the file,
 * printing each time.
 */
#include "ScriptedPrompts.h"

#include "ui/app/AppSettings.h"
#include "ui/app/frmMain.h"
#include "ui/editing/TreeWidgetAdapter.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talvero;

// Opens a large document through the window; run by hand with
// TALVERO_LARGE_DOCUMENT=/path/to/file.cvd and --gtest_also_run_disabled_tests.
TEST(LargeDocument, DISABLED_OpensThroughTheWindow) {
    const QString path = qEnvironmentVariable("TALVERO_LARGE_DOCUMENT");
    // Without the variable the test skips.
    if (path.isEmpty()) GTEST_SKIP();
    QTemporaryDir dir;
    talvero::test::ScriptedPrompts prompts;
    AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    frmMain w(prompts, settings, dir.path() + QLatin1Char('/'));
    w.show();
    prompts.openNames = {path};
    QElapsedTimer timer;
    timer.start();
    w.mnuFileOpen_Click();
    const qint64 opened = timer.elapsed();
    // Show a response's panel: its list offers every comment of the document.
    const Alternative& response = *w.Document().alternatives.First();
    // Builds the response's tree key: objectID as eight zero-padded decimal digits, for example 42
    // gives "CL00000042".
    w.Tree().SetSelectedKey(QStringLiteral("CL%1").arg(response.objectID, 8, 10, QLatin1Char('0')));
    timer.restart();
    w.tvConversation_MouseUp(Qt::LeftButton);
    const qint64 panel = timer.elapsed();
    std::printf("response panel %lld ms (%s)\n", static_cast<long long>(panel), qPrintable(w.currentEditorName()));
    timer.restart();
    w.mnuFileClose_Click();
    const qint64 closed = timer.elapsed();
    // The node count is read after the close.
    std::printf("open %lld ms, close %lld ms, %d nodes\n", static_cast<long long>(opened), static_cast<long long>(closed),
                w.Tree().Count());
}
