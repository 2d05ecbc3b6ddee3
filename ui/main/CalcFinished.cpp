#include "ui/main/CalcFinished.h"

#include "ui/art/Artwork.h"
#include "ui/common/Platform.h"
#include "ui/main/Layout.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

TFinishForm *FinishForm = nullptr;

TFinishForm::TFinishForm(QWidget *parent) : QDialog(parent, DialogFrameFlags) {
  const TBuiltControls built = BuildWindow(this, FinishDialogDesign, FinishDialogControls);
  setFixedSize(FinishDialogDesign.ClientWidth, FinishDialogDesign.ClientHeight);
  setWindowIcon(ApplicationIcon());
  setModal(true);
  Label1 = built.Get<QLabel>("Label1");
  BitBtn1 = built.Get<QPushButton>("BitBtn1");
  new TFirstShowCentring(this);
  new TCaptionColours(this);
  connect(BitBtn1, &QPushButton::clicked, this, &TFinishForm::BitBtn1Click);
}

TFinishForm::~TFinishForm() {
  if (FinishForm == this)
    FinishForm = nullptr;
}

void TFinishForm::BitBtn1Click() { accept(); }

void TFinishForm::ShowModal() { exec(); }

void TFinishForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (LastPosition) // the first showing is centred by its TFirstShowCentring
    move(*LastPosition);
  BitBtn1->setFocus(Qt::OtherFocusReason);
}

void TFinishForm::hideEvent(QHideEvent *event) {
  LastPosition = pos();
  QDialog::hideEvent(event);
}

void TFinishForm::keyPressEvent(QKeyEvent *event) {
  // No cancel button: Escape leaves the dialog open.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The meta-object code beside the class's own, not in one file for every class: start-up then
// maps only the pages of the classes it uses.
#include "moc_CalcFinished.cpp"
