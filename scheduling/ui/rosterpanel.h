#pragma once
#include "roster.h"

#include <QGroupBox>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The school's teachers (frame frm_lvw_alljs): a subject filter com_find_xk
// ("选择学科" and the subjects), a search box txt_findjs (initials from the
// start, name or subject anywhere), cmd_findjs ("重置查找") and the list
// lvw_alljs (hidden ID, 教师, 拼音, 学科). A click or key-up on the list
// emits teacherPicked; every refill emits listed.
class RosterPanel : public QGroupBox {
    Q_OBJECT
public:
    // title gives the frame caption for a number of listed teachers; hint is
    // the search box's prompt text.
    RosterPanel(QWidget* parent, std::function<QString(int)> title,
                const QString& hint = QStringLiteral("拼音首字母、姓名、学科"));

    QComboBox* com_find_xk;
    QLineEdit* txt_findjs;
    QPushButton* cmd_findjs;
    QTreeWidget* lvw_alljs;

    // Fills the subject filter and lists everybody.
    void load();
    // The subject filter shows xk and the list its teachers; the search box
    // is emptied.
    void showSubject(const QString& xk);
    // Whether a search text or a subject is shown.
    bool filtered() const;
    // Back to the prompt text and "选择学科", everybody listed.
    void resetToHint();
    // The text the search box shows until it is entered.
    void setHint(const QString& hint);

signals:
    void teacherPicked();
    void listed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void list(const QList<roster::Teacher>& rows);
    void fill(const QList<roster::Teacher>& rows);
    // Another clerk changed the teachers or the subjects: listed again under
    // the same filter, the teacher chosen staying chosen (nothing else of the
    // screen is told: what it shows of that teacher is the same).
    void followOthers();
    void selectNoSubject();
    void subjectFilter();
    void searchChanged(const QString& text);
    void reset();

    std::function<QString(int)> title_;
    QString hint_;
};
