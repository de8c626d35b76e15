#pragma once

#include "ui/diag/ErrorReport.h"
#include "ui/editors/PanelContext.h"

#include <QPixmap>
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace talvero {

// The first entry of a list while no Character, picture or comment is chosen.
inline const QString kNoneSelected = QStringLiteral("<none selected>");

struct Agent;

// What every property panel shares: its title, the logo that opens the maker's
// web page, the loading flag that keeps handlers from writing back while the
// fields are filled, the Edit menu on its text fields and the tree's drop
// highlight while a field has the focus.
class EditorPanel : public QWidget {
    Q_OBJECT
public:
    EditorPanel(const PanelContext& context, QWidget* parent, const QString& title, int moduleBase, const char* moduleName);
    ~EditorPanel() override;

    // The panel's field that has the keyboard focus (the Edit menu acts on it).
    QWidget* ActiveControl() const;
    // Shows in place what an edit below the panel's object changed (a paste):
    // false when the panel cannot, or shows another object, and must be made anew.
    virtual bool ShowChangesInPlace() { return false; }

    // Texts travel between the document (line breaks as CR LF) and the fields (LF).
    static QString ToFieldText(const QString& text);
    static QString FromFieldText(const QString& text);

protected:
    template <class Work>
    void Handle(int procedureNumber, const char* procedureName, Work&& work) {
        RunHandler(m_ctx.errors, m_moduleBase, m_moduleName, procedureNumber, procedureName,
                   std::forward<Work>(work));
    }

    // Layout helpers: a caption above a field, in the panel's column. An edit of
    // a line or text field, or a change of the Character list, after the panel
    // has been filled marks the document changed; line fields show the start of
    // their text.
    QVBoxLayout* Body() const { return m_body; }
    QLabel* AddCaption(const QString& text);
    QLineEdit* AddLineField(const QString& caption, const QString& tooltip);
    QPlainTextEdit* AddTextField(const QString& caption, const QString& tooltip);
    QComboBox* AddList(const QString& caption, const QString& tooltip);
    QLabel* AddPreferenceLink(int procedureNumber, const char* procedureName);
    QLabel* AddPicture(QBoxLayout* layout, const QSize& size);
    // "Assigned Character:" with its list (cbxCharacter), beside a picture
    // (imgCharacterComment) of the given size.
    QComboBox* AddCharacterRow(const QSize& pictureSize, QLabel** picture);
    // Ends the panel: the logo along the bottom edge.
    void AddLogo(int procedureNumber, const char* procedureName);

    // Fields whose focus sets the drop highlight and whose right-button release
    // pops up the Edit menu (procedure number 0: that event is not watched).
    void WatchFocus(QWidget* field, int procedureNumber, const char* procedureName);
    void WatchContextMenu(QWidget* field, int procedureNumber, const char* procedureName);

    // A picture from the images folder ("character comment 824681.bmp"); null when missing.
    QPixmap Picture(const QString& prefix, int id) const;
    // Shows a picture when its file exists; otherwise keeps what the label shows.
    void ShowPicture(QLabel* label, const QString& prefix, int id) const;
    // The built-in picture of a panel whose picture file is missing.
    static QPixmap BuiltInPicture(const QSize& size);

    // The Character with this identifier, or nullptr.
    const Agent* FindAgent(int id) const;
    // Fills a Character list: "<none selected>" first when agentID is 0, then the
    // document's Characters in their order. Returns the selected row.
    int FillCharacterList(QComboBox* list, int agentID) const;
    // Once a Character is chosen the list no longer offers "<none selected>".
    static void DropNoneEntry(QComboBox* list);
    // The key of the tree's selected node, and its identifier.
    QString SelectedKey() const;
    int SelectedId() const;
    // Selects a node and shows its panel, as a left click on it would.
    void GoToNode(const QString& key);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    PanelContext m_ctx;
    bool m_loading = true;

private:
    struct Watch {
        QWidget* field;
        int focusNumber = 0;
        const char* focusName = nullptr;
        int mouseUpNumber = 0;
        const char* mouseUpName = nullptr;
    };
    Watch& WatchOf(QWidget* field);
    static void ShowStart(QLineEdit* field);

    int m_moduleBase;
    const char* m_moduleName;
    QVBoxLayout* m_body;
    std::vector<Watch> m_watches;
};

}  // namespace talvero
