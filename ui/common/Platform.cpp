#include "ui/common/Platform.h"

#include "core/InputData.h"
#include "run/Run.h"
#include "ui/art/Artwork.h"
#include "ui/main/Layout.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLocale>
#include <QMessageBox>
#include <QSpacerItem>

QString ApplicationTitle(const QString &programFile) {
  QString name = QFileInfo(programFile).fileName();
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0)
    name.truncate(dot);
  if (name.isEmpty())
    return name;
  const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(first) + name.mid(first).toLower();
}

QString ApplicationTitle() { return QCoreApplication::applicationName(); }

char DecimalSeparatorFor(const QLocale &locale) {
  // As UTF-8, a point beyond ASCII is more than one byte and so falls back to ".".
  return DecimalSeparatorFor(locale.decimalPoint().toUtf8().toStdString());
}

namespace {
// The window reads its fields and writes its reports with the separator of the user's
// settings as they are now; the desktop announces a change to the whole application, so
// the current value is kept for the whole program, here and nowhere else.
char CurrentSeparator = '.';
} // namespace

void ReadDecimalSeparator() { CurrentSeparator = DecimalSeparatorFor(QLocale::system()); }
char CurrentDecimalSeparator() { return CurrentSeparator; }

namespace {

// Qt passes the system's announcement of changed regional settings on as a LocaleChange
// event, to the application object and to the windows.
class TLocaleWatcher : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::LocaleChange)
      ReadDecimalSeparator();
    return false;
  }
};

// A message box with a dialog frame: fixed in size, a close box and no minimise or
// maximise box, and wide enough for the window manager to show its whole caption (Qt sizes
// it by its text, and a short message left the caption cut to "qu…el"). QMessageBox fixes
// its size to its layout's whenever it lays itself out, so the width goes into the layout,
// as a row of nothing across it.
class TMessageBox : public QMessageBox {
public:
  TMessageBox(Icon icon, const QString &text, QWidget *owner)
      : QMessageBox(icon, ApplicationTitle(), text, QMessageBox::Ok, owner, DialogFrameFlags) {
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
      const QMargins margins = grid->contentsMargins();
      const int width = CaptionBarWidth(windowTitle()) - margins.left() - margins.right();
      grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                    grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
};

// A message box in the middle of the screen rather than over its owner.
void ShowBox(QMessageBox::Icon icon, const QString &text, QWidget *owner) {
  TMessageBox box(icon, text, owner);
  box.setTextFormat(Qt::PlainText);
  box.setWindowIcon(ApplicationIcon());
  new TFirstShowCentring(&box);
  box.exec();
}

} // namespace

int CaptionBarWidth(const QString &caption) {
  // Window managers set captions in a bold face, often larger than the application's, and
  // put the window icon and the caption bar's buttons beside it.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.25 : 12);
  const QFontMetrics metrics(font);
  return metrics.horizontalAdvance(caption) + 4 * 2 * metrics.height();
}

void InitApplication() {
  QCoreApplication::setApplicationName(ApplicationTitle(QCoreApplication::applicationFilePath()));
  QApplication::setWindowIcon(ApplicationIcon());
  RegisterFontSubstitutes();
  ReadDecimalSeparator();
  static TLocaleWatcher *Watcher = nullptr;
  if (!Watcher) {
    Watcher = new TLocaleWatcher(qApp);
    qApp->installEventFilter(Watcher);
  }
}

void ShowPlainMessage(const QString &text, QWidget *owner) {
  ShowBox(QMessageBox::NoIcon, text, owner);
}

void ShowGeneralError(const std::string &description, QWidget *owner) {
  ShowBox(QMessageBox::Critical, QString::fromUtf8(GeneralErrorText(description)), owner);
}

void QtUserMessages::show(const std::string &text) {
  ShowPlainMessage(QString::fromUtf8(text), Owner);
}
