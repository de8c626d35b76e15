#pragma once

#include "core/play/PlayEngine.h"
#include "ui/editors/EditorPanel.h"

class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace talvero {

// Play mode: the conversation run inside the program as a learner meets it. The
// play engine decides the course; the panel shows it, arms "Say It", enables the
// buttons, marks the played object in the tree and leads back to the editors.
class ctlPlayMode : public EditorPanel {
    Q_OBJECT
public:
    ctlPlayMode(const PanelContext& context, QWidget* parent);
    ~ctlPlayMode() override;

    QFrame* fraDialog = nullptr;
    QLabel* imgDialog = nullptr;
    QLabel* lblText = nullptr;
    QPlainTextEdit* txtText = nullptr;
    QPushButton* cmdStart = nullptr;
    QLabel* imgConversation = nullptr;
    QPlainTextEdit* txtComment = nullptr;
    QPushButton* cmdGetAdvice = nullptr;
    QPushButton* cmdCommentEdit = nullptr;
    QListWidget* lstResponses = nullptr;
    QPushButton* cmdSayIt = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdResponseEdit = nullptr;
    QPushButton* cmdViewTranscript = nullptr;

    void cmdStart_Click();
    void cmdGetAdvice_Click();
    void cmdCommentEdit_Click();
    void lstResponses_Click();
    void cmdSayIt_Click();
    void cmdAddNew_Click();
    void cmdResponseEdit_Click();
    void cmdViewTranscript_Click();

    // Whether "Say It" shows its orange, armed colour.
    bool SayItArmed() const { return m_armed; }
    const PlayEngine& Engine() const { return m_engine; }

    // The size of the scene and of the dialog pictures.
    static const QSize kScenePicture;
    static const QSize kDialogPicture;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class DialogKind { Introduction, Conclusion, Tip };
    void ShowScreen();
    void ShowCommentScreen();
    void ShowDialog(DialogKind kind);
    void ShowDeadEnd();
    void SetPlayControlsEnabled(bool enabled);
    void SetArmed(bool armed);
    void MarkCurrentComment();
    void EndPlayAt(const QString& key);
    QPixmap PlayPicture(const QString& file, const QSize& size) const;

    PlayEngine m_engine;
    QStackedWidget* m_upper = nullptr;
    bool m_armed = false;
};

}  // namespace talvero
