#include "ui/Platform.h"

#include "core/InputData.h"
#include "run/Run.h"
#include "ui/Artwork.h"
#include "ui/Layout.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>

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

// A message box in the middle of the screen rather than over its owner.
void ShowBox(QMessageBox::Icon icon, const QString &text, QWidget *owner) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.setWindowIcon(ApplicationIcon());
  new TFirstShowCentring(&box);
  box.exec();
}

} // namespace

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
