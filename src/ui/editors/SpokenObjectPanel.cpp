/*
 * Builds and runs the fields shared by the Character Comment and Coaching Tip panels. A subclass
 * first calls BuildFields to lay out the name, its preference link, the Character row and the
 * text. It then calls ShowObject with references into the document object. From then on each edit
 * of the name, text or Character goes through the session straight into that object. The subclass
 * supplies the per-type parts through NameAsText, Rename and ShowSpeakerPicture. BuildFields must
 * run before ShowObject, which uses the widgets it creates.
 */
#include "ui/editors/SpokenObjectPanel.h"

#include "core/editing/NameFromText.h"
#include "core/model/ConversationObjects.h"
#include "core/session/DocumentSession.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace talvero {

// Also used by the Tip Shortcut panel; the built-in picture drawn inside it is 2 pixels smaller
// each way, 96x120.
const QSize SpokenObjectPanel::kPictureSize(98, 122);

SpokenObjectPanel::SpokenObjectPanel(const PanelContext& context, QWidget* parent, const QString& title,
                                     int moduleBase, const char* moduleName)
    : EditorPanel(context, parent, title, moduleBase, moduleName) {}

// Widgets go into Body() in call order, so belowCharacter's rows land between the Character row
// and the text field. The text field is returned so a subclass can keep its own pointer to it.
QPlainTextEdit* SpokenObjectPanel::BuildFields(const TextField& text, const std::function<void()>& belowCharacter) {
    txtName = AddLineField(QStringLiteral("Name:"), QStringLiteral("The Comment Name"));
    txtName->setObjectName(QStringLiteral("txtName"));
    lblName = AddPreferenceLink(200000, "lblName_Click");
    Body()->addWidget(lblName);
    cbxCharacter = AddCharacterRow(kPictureSize, &imgCharacterComment);
    if (belowCharacter) belowCharacter();
    m_textField = AddTextField(text.caption, QStringLiteral("The Comment Text"));
    m_textField->setObjectName(text.objectName);
    m_changeName = text.change;
    AddLogo(1100000, "imgLogo_Click");

    WatchFocus(txtName, 300000, "txtName_GotFocus");
    WatchContextMenu(txtName, 500000, "txtName_MouseUp");
    WatchFocus(m_textField, 600000, text.gotFocus);
    WatchContextMenu(m_textField, 800000, text.mouseUp);
    WatchFocus(cbxCharacter, 900000, "cbxCharacter_GotFocus");
    return m_textField;
}

void SpokenObjectPanel::ShowObject(QChar letter, int id, const QString& name, QString& text, int& agentID) {
    m_letter = letter;
    m_id = id;
    // These point into the document object, so they must stay valid for as long as the panel
    // follows edits.
    m_text = &text;
    m_agentID = &agentID;
    txtName->setText(name);
    m_textField->setPlainText(ToFieldText(text));
    // When the preference is 1 the name is derived from the text, so the field cannot be typed
    // into.
    txtName->setEnabled(NameAsText() != 1);
    FillCharacterList(cbxCharacter, agentID);
    if (const Agent* agent = FindAgent(agentID); agent && agent->characterID != 0) ShowSpeakerPicture(agent->characterID);

    // Connected only after the fields are filled, so showing the object is not taken for an edit.
    connect(txtName, &QLineEdit::textChanged, this, &SpokenObjectPanel::txtName_Change);
    connect(m_textField, &QPlainTextEdit::textChanged, this, &SpokenObjectPanel::TextChanged);
    connect(cbxCharacter, QOverload<int>::of(&QComboBox::activated), this, [this](int) { cbxCharacter_Click(); });
}

void SpokenObjectPanel::txtName_Change() {
    if (m_loading || !m_text) return;
    Handle(400000, "txtName_Change", [this] {
        m_ctx.session.TypeInto(m_letter, m_id, QStringLiteral("name"), [this] { Rename(txtName->text()); });
    });
}

void SpokenObjectPanel::TextChanged() {
    if (m_loading || !m_text) return;
    Handle(700000, m_changeName, [this] {
        m_ctx.session.TypeInto(m_letter, m_id, QStringLiteral("text"), [this] {
            *m_text = FromFieldText(m_textField->toPlainText());
            // setText fires textChanged, so txtName_Change runs next and Rename stores the derived
            // name inside its own "name" edit.
            if (NameAsText() == 1) txtName->setText(NameFromText(*m_text));
        });
    });
}

void SpokenObjectPanel::cbxCharacter_Click() {
    if (m_loading || !m_agentID) return;
    Handle(1000000, "cbxCharacter_Click", [this] {
        const int id = cbxCharacter->currentData().toInt();
        m_ctx.session.EditObject(m_letter, m_id, QStringLiteral("Character Choice"), [this, id] { *m_agentID = id; });
        // Id 0 is the none choice: it keeps the current picture and the none entry.
        if (id == 0) return;
        if (const Agent* agent = FindAgent(id); agent && agent->characterID != 0) ShowSpeakerPicture(agent->characterID);
        DropNoneEntry(cbxCharacter);
    });
}

}  // namespace talvero
