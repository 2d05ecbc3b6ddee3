// What a screen reader hears for each control: the fields by their labels, the file-name
// field by its group, the buttons by their captions without the mnemonic marker, and the
// picture by a short description.
#include "tests/ui/AccessibleTree.h"
#include "tests/ui/UiTestSupport.h"

#include "ui/browser/Browser.h"
#include "ui/main/Layout.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString AccessibleText(QWidget *widget, QAccessible::Text kind) {
  QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
  return face ? face->text(kind) : QStringLiteral("<no accessible interface>");
}

struct TNamedControl {
  const char *Control;
  const char *Name;
  friend void PrintTo(const TNamedControl &c, std::ostream *os) { *os << c.Control; }
};

// The captions of the design's input rows and of the file-name group; "&" shows only as
// the underlined mnemonic and is not read out.
const TNamedControl MainWindowNames[] = {
    {"Edit1", "Barrel Diameter (cm)"},
    {"Edit2", "Channel Depth of Meter. Zone (cm)"},
    {"Edit3", "Screw Pitch (cm)"},
    {"Edit4", "Flight Width para. to Screw Axis (cm)"},
    {"Edit5", "R.P.M. (rpm)"},
    {"Edit6", "Standard Viscosity at SR=1.0 (gf.s/cm2)"},
    {"Edit7", "Power Law Parameter <n>  (-)"},
    {"Edit8", "L/D of Pump Zone (-)"},
    {"Edit9", "Channel Depth of Pump Zone (cm)"},
    {"Edit10", "Save File Name"},
    {"BitBtn1", "OK"},
    {"BitBtn2", "Close(C)"},
};

class AccessibleName : public TWindowTest, public ::testing::WithParamInterface<TNamedControl> {};

TEST_P(AccessibleName, ControlNamedByItsCaption) {
  EXPECT_EQ(AccessibleText(Control(GetParam().Control), QAccessible::Name).toStdString(),
            GetParam().Name);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, AccessibleName, ::testing::ValuesIn(MainWindowNames),
                         [](const auto &p) { return std::string(p.param.Control); });

using Accessibility = TWindowTest;

TEST_F(Accessibility, PictureIsAGraphicWithNameAndDescription) {
  QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(Form1->Image1);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->role(), QAccessible::Graphic);
  const QString name = AccessibleText(Form1->Image1, QAccessible::Name);
  EXPECT_FALSE(name.isEmpty());
  EXPECT_NE(name, QLatin1String("Input Data"));
  EXPECT_TRUE(name.contains(QLatin1String("extruder"), Qt::CaseInsensitive)) << name.toStdString();
  EXPECT_TRUE(AccessibleText(Form1->Image1, QAccessible::Description)
                  .contains(QLatin1String("pump zone"), Qt::CaseInsensitive));
}

// On the window: named "Drive" whatever entry it shows, the entry being its value.
TEST_F(Accessibility, DriveSelectorIsTheDriveComboBox) {
  QAccessibleInterface *selector = QAccessible::queryAccessibleInterface(Form1->DriveComboBox1);
  ASSERT_NE(selector, nullptr);
  EXPECT_EQ(selector->role(), QAccessible::ComboBox);
  EXPECT_EQ(selector->text(QAccessible::Name), QLatin1String("Drive"));
  EXPECT_EQ(selector->text(QAccessible::Value), Form1->DriveComboBox1->currentText());
  EXPECT_FALSE(selector->text(QAccessible::Value).isEmpty());
  // The drive chosen is also its text and its list's selection, through every drive.
  QComboBox *drives = Form1->DriveComboBox1;
  const int first = drives->currentIndex();
  for (int i = drives->count() - 1; i >= 0; --i) {
    drives->setCurrentIndex(i);
    SCOPED_TRACE(drives->itemText(i).toStdString());
    EXPECT_EQ(selector->text(QAccessible::Name), QLatin1String("Drive"));
    EXPECT_EQ(selector->text(QAccessible::Value), drives->itemText(i));
    CheckChoice(selector, drives->itemText(i));
  }
  drives->setCurrentIndex(first);
}

// The whole window as a screen reader walks it: a frame named by its title, each field by
// its caption with its text as the value, the buttons, lists and picture by their names.
TEST_F(Accessibility, TreeOfTheMainWindow) {
  TAccessibleTable table = {
      {"Form1", {QAccessible::Window, "Quorvel", {}}},
      {"DriveComboBox1", {QAccessible::ComboBox, "Drive", Form1->DriveComboBox1->currentText()}},
      {"DirectoryListBox1", {QAccessible::List, "Folders", {}}},
      {"FileListBox1", {QAccessible::List, "Files", {}}},
      {"Image1", {QAccessible::Graphic, "Extruder schematic", {}}},
  };
  const QStringList texts = Texts();
  for (const TNamedControl &control : MainWindowNames) {
    const QString name = QString::fromLatin1(control.Control);
    if (name.startsWith(QLatin1String("Edit")))
      table[name] = {QAccessible::EditableText, QString::fromUtf8(control.Name),
                     texts[name.mid(4).toInt() - 1]};
    else
      table[name] = {QAccessible::PushButton, QString::fromUtf8(control.Name), {}};
  }
  WalkAccessibleTree(Form1, table);
}

TEST_F(Accessibility, FinishDialogButton) {
  EXPECT_EQ(AccessibleText(FinishForm->BitBtn1, QAccessible::Name), QLatin1String("OK"));
}

} // namespace
