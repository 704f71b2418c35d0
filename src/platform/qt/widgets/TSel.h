// TSel: a small list picker (the Gerber grid's columns, the aperture table's shapes). A press on an entry, or Enter on the highlighted entry,
// writes that entry's text into the caller's hidden result field and closes the picker;
// Escape and the close box close it without touching the field. The picker keeps the
// entry highlighted at its last use.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace perlido {

class TSel : public QDialog {
    Q_OBJECT
public:
    // resultField: the caller's hidden field, which must outlive the picker.
    TSel(const std::string& caption, const std::vector<std::string>& entries, std::string& resultField,
         QWidget* parent = nullptr);

    QListWidget* ListBox1 = nullptr;

    void setCaption(const std::string& caption);
    // Chooses entry index as a press on it does.
    void choose(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::string& m_result;
    int m_listHeight = 0;
};

}  // namespace perlido
