// The finish dialog: tells the user that a run has written its whole report. Created once,
// hidden, and shown modally after every finished run.
#pragma once

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;
class TPanel;

class TFinishForm : public QDialog {
  Q_OBJECT
public:
  explicit TFinishForm(QWidget *parent = nullptr);
  ~TFinishForm() override;

  TPanel *Panel1;
  QLabel *Label1;
  QPushButton *BitBtn1;
  QLabel *Label2;
  QLabel *Label3;

  void BitBtn1Click();

  // Shows the dialog and returns when it has been closed: centred on the screen the first
  // time, afterwards where it was when last closed.
  void ShowModal();

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  bool Placed = false;
  QPoint LastPosition;
};

extern TFinishForm *FinishForm;
