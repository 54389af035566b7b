#pragma once

#include "workspace/MainPage.h"

#include <array>

class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTextBrowser;
class QGroupBox;

namespace yw
{

// Page 10 of the main tab, "工具": five reference tables shown in a browser, the bulk e-mail editor, and the
// command "查找重复人员" (the window answers findDuplicatesRequested).
// The page only owns the choice of option and the browser; the mail editor is handed in by the window
// (setMailPanel) and the window answers the two signals by swapping the trees.
class ToolsPage : public MainPage
{
    Q_OBJECT
public:
    // The six options in the order of the frame; the first five are reference pages.
    enum Option { Capitals, DiallingCodes, Provinces, HelpNumbers, AreaCodes, Mail, OptionCount };

    explicit ToolsPage(QWidget *parent = nullptr);

    // Puts the mail editor frame ("邮件编辑外形框") where the browser stands; it is shown only in mail mode.
    void setMailPanel(QWidget *panel);
    QWidget *mailPanel() const { return m_mailPanel; }
    QTextBrowser *browser() const { return m_browser; }
    QRadioButton *option(Option option) const { return m_options[option]; }
    QPushButton *findDuplicatesButton() const { return m_findDuplicates; }

    // Where the copies of the reference pages live (the settings folder).
    void setSettingsFolder(const QString &folder) { m_settingsFolder = folder; }
    // The start-up step: every reference page missing from the settings folder is written there, and the browser
    // shows the capitals page.
    void writeMissingPages();
    // Writes the page again if its file is missing, then shows the file; what a click on a reference option does.
    void showReference(Option option);

    // What every showing of the page does: "各国首都单选框" checked, the others cleared, the mail frame hidden.
    // The browser keeps the page it showed last.
    void resetOptions();

Q_SIGNALS:
    // "电子邮件群发" was chosen: the window shows "次树型框" instead of the main tree.
    void mailModeChosen();
    // A reference option was clicked: the window shows the main tree again and resets the status cell.
    void referenceChosen(int option);
    // While in mail mode the mouse went over one of the reference options.
    void referenceOptionHovered();
    // "查找重复人员" was clicked: the window opens the search over the whole database.
    void findDuplicatesRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(Option option);

    QGroupBox *m_frame = nullptr;
    std::array<QRadioButton *, OptionCount> m_options{};
    QStackedWidget *m_stack = nullptr;
    QTextBrowser *m_browser = nullptr;
    QPushButton *m_findDuplicates = nullptr;
    QWidget *m_mailPanel = nullptr;
    QString m_settingsFolder;
};

} // namespace yw
