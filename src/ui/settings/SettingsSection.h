#pragma once

#include "ui/common/Theme.h"
#include "ui/settings/ToneLabel.h"

#include <QLabel>
#include <QList>
#include <QWidget>

class QComboBox;
class QFormLayout;
class QPushButton;
class QVBoxLayout;
class SettingsController;
class WrappedText;

// One section of the settings page: a header above a rounded card that holds labelled rows. Every text is
// looked up again when the language changes; subclasses add their rows and say which controls take the
// keyboard, in order.
class SettingsSection : public QWidget {
    Q_OBJECT

public:
    SettingsSection(SettingsController &controller, const char *headerKey, const QString &objectName,
                    QWidget *parent = nullptr);

    // The controls that take the keyboard, in the order Tab visits them.
    virtual QList<QWidget *> focusChain() const = 0;
    QLabel *header() const { return m_header; }

Q_SIGNALS:
    // A message line came up or changed its text: the page is to bring it into view.
    void messageShown(QWidget *line);

protected:
    SettingsController &controller() const { return m_controller; }
    QFormLayout *form() const { return m_form; }
    // Texts of the active language; called once at first and after each change of language.
    virtual void retranslate() = 0;
    // Values of the owners; called once at first and whenever an owner reports a change.
    virtual void refresh() = 0;
    // Call at the end of the subclass's constructor.
    void finishSetup();
    void changeEvent(QEvent *event) override;

    // A caption across the card: wrapping plain text in the caption style.
    ToneLabel *addCaption(const QString &objectName, const ThemeColor &tone);
    // Text across the card that breaks anywhere when it must (paths, file names, messages quoting them).
    WrappedText *addWrappedText(const QString &objectName, const ThemeColor &tone);
    // A labelled row whose value is a text; the label is tied to it.
    ToneLabel *addValueRow(QLabel *label, const QString &objectName, const ThemeColor &tone);
    // A row of buttons, centred across the card.
    QWidget *addButtonRow(const QList<QWidget *> &buttons);
    QLabel *makeRowLabel(const QString &objectName);
    // Shows or hides the whole row that holds `field`, so a hidden row leaves no gap.
    void setRowShown(QWidget *field, bool shown);
    // The row of a message line, shown while `text` is not empty; a new text is brought into view and, when
    // `heard`, said to screen readers. The line's own text is the caller's to set.
    void showMessage(QWidget *line, const QString &text, bool heard);
    // Replaces the picker's rows (text and an enumeration value each) and selects `current`, without
    // reporting it as the user's choice.
    static void fillPicker(QComboBox *picker, const QList<std::pair<QString, int>> &rows, int current);
    static void selectValue(QComboBox *picker, int value);
    // The label is tied to the control and names it for assistive technology.
    static void tie(QLabel *label, QWidget *control, const QString &text);
    // A standard button with a symbol before its text; none for an empty name.
    static QPushButton *makeSymbolButton(const QString &objectName, const QString &symbol, QWidget *parent);

private:
    static constexpr auto symbolProperty = "zorvaneSymbol";
    static void applySymbol(QPushButton *button);

    SettingsController &m_controller;
    const char *m_headerKey;
    QLabel *m_header;
    QFormLayout *m_form;
};
