/*
 * Gathers the version text and page addresses with a dialog that owns its controls as Qt children.
 * The constructor sets every control pointer, and the handlers are plain public methods that need
 * no event to run.
 */
#pragma once
// The About dialog: name and version, a credit note, and links to the maker's pages.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace quillet {

class Launcher;
class LinkLabel;

inline constexpr const char* AppVersionText = "Quillet 1.3";
inline constexpr const char* HomePageAddress = "https://quillet.example.org/";
inline constexpr const char* ProductPageAddress = "https://quillet.example.org/bar/";
inline constexpr const char* DonationPageAddress = "https://quillet.example.org/donate/";

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(Launcher& launcher, QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lblAppVersion = nullptr;
    QLabel* Label3 = nullptr;
    QToolButton* Image3 = nullptr;
    LinkLabel* Label1 = nullptr;
    LinkLabel* Label2 = nullptr;
    QPushButton* btnOK = nullptr;

    void FormCreate();
    void Label1Click();
    void Label2Click();
    void Image3Click();
    void btnOKClick();
    // `key` is a character code; the handler sets it to 0 when it has used it up.
    void FormKeyPress(int& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    // Held by reference, so it must outlive the dialog.
    Launcher& launcher_;
};

} // namespace quillet
