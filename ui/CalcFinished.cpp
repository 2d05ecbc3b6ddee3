/*
 * Shows a fixed-size modal dialog and remembers where the user left it. The constructor builds the
 * controls from a spec and looks them up by name, and ShowModal then blocks in exec until the
 * dialog closes. showEvent and hideEvent work as a pair through Placed and LastPosition: the first
 * showing centres the dialog, each hiding stores its position, and later showings restore it.
 */
#include "ui/CalcFinished.h"

#include "ui/Artwork.h"
#include "ui/Layout.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TFinishForm *FinishForm = nullptr;

TFinishForm::TFinishForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  const TBuiltControls built = BuildWindow(this, FinishDialogSpec, FinishDialogControls);
  setFixedSize(FinishDialogSpec.ClientWidth, FinishDialogSpec.ClientHeight);
  setWindowIcon(ApplicationIcon());
  setModal(true);
  Panel1 = built.Get<TPanel>("Panel1");
  Label1 = built.Get<QLabel>("Label1");
  BitBtn1 = built.Get<QPushButton>("BitBtn1");
  Label2 = built.Get<QLabel>("Label2");
  Label3 = built.Get<QLabel>("Label3");
  connect(BitBtn1, &QPushButton::clicked, this, &TFinishForm::BitBtn1Click);
}

TFinishForm::~TFinishForm() {
  // Cleared only when the global points at this object, so destroying another instance leaves it
  // alone.
  if (FinishForm == this)
    FinishForm = nullptr;
}

void TFinishForm::BitBtn1Click() { accept(); }

void TFinishForm::ShowModal() { exec(); }

void TFinishForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!Placed) {
    // The frame is not known before the first showing; take the main window's as the guess.
    QSize outer = size();
    // An owner of 600 x 400 with a frame of 616 x 439 adds 16 x 39 to the size being centred.
    if (const QWidget *owner = parentWidget(); owner && owner->isVisible())
      outer += owner->frameGeometry().size() - owner->size();
    if (const QScreen *screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      move(area.topLeft() + CentredPosition(area.size(), outer));
    }
    Placed = true;
  } else {
    move(LastPosition);
  }
  BitBtn1->setFocus(Qt::OtherFocusReason);
}

void TFinishForm::hideEvent(QHideEvent *event) {
  LastPosition = pos();
  QDialog::hideEvent(event);
}

void TFinishForm::keyPressEvent(QKeyEvent *event) {
  // No cancel button: Escape leaves the dialog open.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Accepting the event here keeps it from QDialog, which would reject the dialog on Escape.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
