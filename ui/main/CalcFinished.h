// The finish dialog: tells the user that a run has written its whole report. Created once,
// hidden, and shown modally after every finished run.
#pragma once

#include <QDialog>
#include <QPoint>

#include <optional>

class QLabel;
class QPushButton;

class TFinishForm : public QDialog {
  Q_OBJECT
public:
  explicit TFinishForm(QWidget *parent = nullptr);
  ~TFinishForm() override;

  QLabel *Label1;
  QPushButton *BitBtn1;

  void BitBtn1Click();

  // Shows the dialog and returns when it has been closed: centred on the screen the first
  // time, afterwards where it was when last closed.
  void ShowModal();

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  std::optional<QPoint> LastPosition; // where it was last closed; none before the first showing
};

extern TFinishForm *FinishForm;
