// Case files through toml++, used header-only and without exceptions (see CMakeLists.txt),
// so that the parser is built with our own flags and sanitizers, on Windows too.
#include "case/Case.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool TCase::operator==(const TCase &other) const {
  if (Die.size() != other.Die.size() ||
      !std::equal(Die.begin(), Die.end(), other.Die.begin(), SameDieElement))
    return false;
  for (const TCaseNumber &number : CaseNumbers)
    if (this->*number.Member != other.*number.Member)
      return false;
  return Inputs == other.Inputs && AnswerModel == other.AnswerModel && Units == other.Units &&
         FlowUnits == other.FlowUnits && LengthUnits == other.LengthUnits &&
         ViscosityUnits == other.ViscosityUnits;
}

namespace {

// "case.toml:3:7: " for a place in the file.
std::string Where(std::string_view file, const toml::source_region &source) {
  return std::string(file) + ":" + std::to_string(source.begin.line) + ":" +
         std::to_string(source.begin.column) + ": ";
}

std::string_view TypeName(const toml::node &node) {
  switch (node.type()) {
  case toml::node_type::string:
    return "a string";
  case toml::node_type::boolean:
    return "a boolean";
  case toml::node_type::table:
    return "a table";
  case toml::node_type::array:
    return "an array";
  case toml::node_type::date:
  case toml::node_type::time:
  case toml::node_type::date_time:
    return "a date or time";
  default:
    return "a number";
  }
}

// A number of the case: the message, or empty with `value` set.
std::string ReadNumber(const toml::node &node, std::string_view file, std::string_view name,
                       TValueRule rule, double &value) {
  if (const auto *i = node.as_integer())
    value = static_cast<double>(i->get());
  else if (const auto *f = node.as_floating_point())
    value = f->get();
  else
    return Where(file, node.source()) + std::string(name) + ": " + std::string(TypeName(node)) +
           " is not a number";
  if (!Satisfies(rule, value)) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return Where(file, node.source()) + std::string(name) + ": " + std::string(text, end) +
           " is not " + std::string(RuleText(rule));
  }
  return {};
}

// `in`: where the key stands, "[inputs]"; empty for the top level.
std::string UnknownKey(std::string_view file, const toml::key &key, const std::string &in) {
  return Where(file, key.source()) + "unknown key '" + std::string(key.str()) + "'" +
         (in.empty() ? std::string(" (inputs, melt, die, question or units)") : " in " + in);
}

// A string that must be one of `names`: the message, or empty with `value` set to it.
template <class Names>
std::string ReadChoice(const toml::node &node, std::string_view file, std::string_view key,
                       const Names &names, std::optional<std::string> &value) {
  const auto *text = node.as_string();
  std::string list;
  for (const std::string_view name : names) {
    if (text && name == std::string_view(text->get())) {
      value = std::string(name);
      return {};
    }
    list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
  }
  return Where(file, node.source()) + std::string(key) + ": not one of " + list;
}

template <class TInfo, std::size_t N>
std::string ReadUnit(const toml::node &node, std::string_view file, std::string_view key,
                     const std::array<TInfo, N> &units, std::optional<std::string> &value) {
  std::array<std::string_view, N> names;
  for (std::size_t i = 0; i < N; ++i)
    names[i] = units[i].Option;
  return ReadChoice(node, file, key, names, value);
}

std::string ReadInputs(const toml::table &table, std::string_view file, TCase &c) {
  for (const auto &[key, node] : table) {
    // A name of its own for the key: lambdas do not capture structured bindings in clang 14.
    const std::string_view name = key.str();
    const auto field = std::find_if(InputFields.begin(), InputFields.end(),
                                    [&](const TInputField &f) { return f.Option == name; });
    if (field == InputFields.end())
      return UnknownKey(file, key, "[inputs]");
    double value = 0;
    if (std::string error = ReadNumber(node, file, key.str(), TValueRule::vrAny, value);
        !error.empty())
      return error;
    c.Inputs[static_cast<std::size_t>(field - InputFields.begin())] = value;
  }
  return {};
}

// [melt] and [question]: the numbers of CaseNumbers under `name`.
std::string ReadNumbers(const toml::table &table, std::string_view name, std::string_view file,
                        TCase &c) {
  for (const auto &[key, node] : table) {
    const std::string_view keyName = key.str();
    if (name == "question" && keyName == "answer-model") {
      if (std::string error = ReadChoice(node, file, keyName, AnswerModelNames, c.AnswerModel);
          !error.empty())
        return error;
      continue;
    }
    const auto number = std::find_if(CaseNumbers.begin(), CaseNumbers.end(), [&](const auto &n) {
      return n.Table == name && n.Key == keyName;
    });
    if (number == CaseNumbers.end())
      return UnknownKey(file, key, "[" + std::string(name) + "]");
    double value = 0;
    if (std::string error = ReadNumber(node, file, key.str(), number->Rule, value); !error.empty())
      return error;
    c.*number->Member = value;
  }
  return {};
}

// One [[die]] table: its shape first, then the shape's keys, then the element's own checks.
std::string ReadDieElement(const toml::table &table, std::string_view file, TDieElement &e) {
  const std::string where = Where(file, table.source()) + "[[die]] ";
  const toml::node *shapeNode = table.get("shape");
  if (!shapeNode)
    return where + "needs shape = \"circle\", \"slit\" or \"annulus\"";
  const auto *shapeName = shapeNode->as_string();
  const auto shape = std::find_if(DieShapes.begin(), DieShapes.end(), [&](const TDieShapeInfo &s) {
    return shapeName && s.Name == std::string_view(shapeName->get());
  });
  if (shape == DieShapes.end())
    return Where(file, shapeNode->source()) + "shape: not \"circle\", \"slit\" or \"annulus\"";
  e = TDieElement{};
  e.Shape = shape->Shape;
  std::array<bool, std::tuple_size_v<decltype(shape->Keys)>> seen{};
  for (const auto &[key, node] : table) {
    const std::string_view name = key.str();
    if (name == "shape")
      continue;
    const auto k = std::find_if(shape->Keys.begin(), shape->Keys.end(),
                                [&](const TDieKey &dk) { return dk.Name == name; });
    if (k == shape->Keys.end())
      return UnknownKey(file, key, "a [[die]] of shape " + std::string(shape->Name));
    double value = 0;
    if (std::string error = ReadNumber(node, file, key.str(), k->Rule, value); !error.empty())
      return error;
    e.*k->Member = value;
    seen[static_cast<std::size_t>(k - shape->Keys.begin())] = true;
  }
  for (std::size_t k = 0; k < shape->Keys.size(); ++k)
    if (shape->Keys[k].Required && !seen[k])
      return where + std::string(shape->Name) + " needs " + std::string(shape->Keys[k].Name);
  if (std::string problem = DieElementProblem(e); !problem.empty())
    return where + std::string(shape->Name) + ": " + problem;
  return {};
}

std::string ReadDie(const toml::node &node, std::string_view file, TCase &c) {
  const toml::array *elements = node.as_array();
  if (!elements || !node.is_array_of_tables())
    return Where(file, node.source()) + "die: write each element as a [[die]] table";
  // Named where the first element too many stands.
  if (elements->size() > MaxDieElements)
    return Where(file, (*elements)[MaxDieElements].source()) + "die: at most " +
           std::to_string(MaxDieElements) + " elements in series";
  for (const toml::node &element : *elements) {
    TDieElement e;
    if (std::string error = ReadDieElement(*element.as_table(), file, e); !error.empty())
      return error;
    c.Die.push_back(e);
  }
  return {};
}

std::string ReadUnits(const toml::table &table, std::string_view file, TCase &c) {
  for (const auto &[key, node] : table) {
    std::string error;
    if (key.str() == "units")
      error = ReadUnit(node, file, key.str(), PressureUnits, c.Units);
    else if (key.str() == "flow-units")
      error = ReadUnit(node, file, key.str(), FlowUnits, c.FlowUnits);
    else if (key.str() == "length-units")
      error = ReadUnit(node, file, key.str(), LengthUnits, c.LengthUnits);
    else if (key.str() == "viscosity-units")
      error = ReadUnit(node, file, key.str(), ViscosityUnits, c.ViscosityUnits);
    else
      error = UnknownKey(file, key, "[units]");
    if (!error.empty())
      return error;
  }
  return {};
}

std::string ReadTopLevel(const toml::table &root, std::string_view file, TCase &c) {
  for (const auto &[key, node] : root) {
    const std::string_view name = key.str();
    if (name == "die") {
      if (std::string error = ReadDie(node, file, c); !error.empty())
        return error;
      continue;
    }
    if (name != "inputs" && name != "melt" && name != "question" && name != "units")
      return UnknownKey(file, key, "");
    const toml::table *table = node.as_table();
    if (!table)
      return Where(file, node.source()) + std::string(name) + ": write it as the table [" +
             std::string(name) + "]";
    std::string error = name == "inputs"  ? ReadInputs(*table, file, c)
                        : name == "units" ? ReadUnits(*table, file, c)
                                          : ReadNumbers(*table, name, file, c);
    if (!error.empty())
      return error;
  }
  return {};
}

// Shortest round-trip text of a finite double, always a TOML float ("9.0", "-0.0", "1e+300").
std::string FloatText(double value) {
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  std::string text(buf, end);
  if (text.find_first_of(".e") == std::string::npos)
    text += ".0";
  return text;
}

void AppendNumber(std::string &text, std::string_view key, const std::optional<double> &value) {
  if (value)
    text += std::string(key) + " = " + FloatText(*value) + "\n";
}

// "[melt]" or "[question]" and the numbers of CaseNumbers it holds; nothing when none.
std::string NumbersTable(const TCase &c, std::string_view table) {
  std::string body;
  for (const TCaseNumber &number : CaseNumbers)
    if (number.Table == table)
      AppendNumber(body, number.Key, c.*number.Member);
  if (table == "question" && c.AnswerModel)
    body += "answer-model = \"" + *c.AnswerModel + "\"\n";
  return body.empty() ? body : "\n[" + std::string(table) + "]\n" + body;
}

// Where `text` nests deeper than MaxCaseNesting, as "file:line:col: ..."; "" when it does
// not. A scan of TOML's lexical shape, bounded by the text's length and by the limit: dotted
// parts of a key (before its "=", or in a [table] header) and open arrays and inline tables,
// skipping strings and comments. What it lets through is within the limit whether or not it
// is TOML at all; the parser then says what else is wrong.
std::string NestingProblem(std::string_view text, std::string_view file) {
  enum class TPlace { tpKey, tpHeader, tpValue };
  TPlace place = TPlace::tpKey;
  int parts = 1;    // dotted parts of the key or header being read
  std::string open; // '[' and '{' of the values open here, innermost last
  std::size_t line = 1, column = 0;
  const auto tooDeep = [&] {
    return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column) +
           ": keys and tables nest deeper than " + std::to_string(MaxCaseNesting) + " levels";
  };
  // A key inside inline tables nests below them.
  const auto deeper = [&] { return open.size() + static_cast<std::size_t>(parts); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) // a character, not a continuation
      ++column;
    if (c == '\n') {
      ++line;
      column = 0;
      if (open.empty()) {
        place = TPlace::tpKey;
        parts = 1;
      }
      continue;
    }
    if (c == '#') { // a comment, to the end of the line
      while (i + 1 < text.size() && text[i + 1] != '\n')
        ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      const bool multiLine = place == TPlace::tpValue && text.substr(i, 3) == std::string(3, c);
      const std::string_view close = multiLine ? text.substr(i, 3) : text.substr(i, 1);
      // Steps over one byte of the string, keeping the line and column.
      const auto step = [&] {
        ++i;
        if (i < text.size() && text[i] == '\n') {
          ++line;
          column = 0;
        } else if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
          ++column;
        }
      };
      for (std::size_t k = 1; k < close.size(); ++k)
        step();
      for (step(); i < text.size(); step()) {
        if (c == '"' && text[i] == '\\') {
          step();
        } else if (text.substr(i, close.size()) == close) {
          for (std::size_t k = 1; k < close.size(); ++k)
            step();
          break;
        } else if (text[i] == '\n' && !multiLine) {
          break; // an unterminated string: the parser says so
        }
      }
      if (i < text.size() && text[i] == '\n' && !multiLine && open.empty()) {
        place = TPlace::tpKey;
        parts = 1;
      }
      continue;
    }
    switch (place) {
    case TPlace::tpKey:
    case TPlace::tpHeader:
      if (c == '.' && (++parts, deeper() > static_cast<std::size_t>(MaxCaseNesting)))
        return tooDeep();
      if (place == TPlace::tpKey && c == '=')
        place = TPlace::tpValue;
      else if (place == TPlace::tpKey && c == '[' && open.empty() && parts == 1)
        place = TPlace::tpHeader;
      else if (place == TPlace::tpHeader && c == ']')
        place = TPlace::tpValue; // nothing but a comment may follow
      else if (place == TPlace::tpKey && c == '}' && !open.empty()) {
        open.pop_back(); // an empty inline table
        place = TPlace::tpValue;
      }
      break;
    case TPlace::tpValue:
      if (c == '[' || c == '{') {
        open += c;
        if (open.size() > static_cast<std::size_t>(MaxCaseNesting))
          return tooDeep();
        if (c == '{') {
          place = TPlace::tpKey;
          parts = 1;
        }
      } else if ((c == ']' || c == '}') && !open.empty()) {
        open.pop_back();
      } else if (c == ',' && !open.empty() && open.back() == '{') {
        place = TPlace::tpKey;
        parts = 1;
      }
      break;
    }
  }
  return {};
}

} // namespace

TCaseRead ReadCaseText(std::string_view text, std::string_view fileName) {
  TCaseRead read;
  if (text.size() > MaxCaseFileSize) {
    read.Error = std::string(fileName) + ": larger than " + std::to_string(MaxCaseFileSize >> 20) +
                 " MiB, not a case file";
    return read;
  }
  if (std::string problem = NestingProblem(text, fileName); !problem.empty()) {
    read.Error = std::move(problem);
    return read;
  }
  toml::parse_result parsed = toml::parse(text, fileName);
  if (!parsed) {
    const toml::parse_error &error = parsed.error();
    read.Error = Where(fileName, error.source()) + std::string(error.description());
    return read;
  }
  TCase c;
  if (std::string error = ReadTopLevel(parsed.table(), fileName, c); !error.empty()) {
    read.Error = std::move(error);
    return read;
  }
  read.Case = std::move(c);
  return read;
}

namespace {

// The file opened for reading, or null with `error` set: errno, or 0 for a file that is not a
// regular one where only a regular file is asked for.
std::FILE *OpenCaseFile(const std::string &name, TCaseFileKind kind, int &error) {
  error = 0;
#ifdef _WIN32
  const int length = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), length);
  std::FILE *file = _wfopen(wide.c_str(), L"rb");
  if (!file) {
    error = errno;
    return nullptr;
  }
  struct _stat64 status {};
  if (kind == TCaseFileKind::ckRegularFile &&
      (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
#else
  if (kind == TCaseFileKind::ckAnyFile) {
    std::FILE *file = std::fopen(name.c_str(), "rb");
    if (!file)
      error = errno;
    return file;
  }
  // O_NONBLOCK: a FIFO without a writer opens at once, and is then refused as no file.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error = errno;
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE *file = ::fdopen(fd, "rb");
  if (!file) {
    error = errno;
    ::close(fd);
  }
  return file;
#endif
}

} // namespace

TCaseRead ReadCaseFile(const std::string &name, TCaseFileKind kind) {
  TCaseRead read;
  int openError = 0;
  std::FILE *file = OpenCaseFile(name, kind, openError);
  if (!file) {
    read.Error = "cannot read '" + name +
                 "': " + (openError != 0 ? std::strerror(openError) : "not a regular file");
    return read;
  }
  // One byte past the limit tells a file that is too large.
  std::string text(MaxCaseFileSize + 1, '\0');
  const std::size_t size = std::fread(text.data(), 1, text.size(), file);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    read.Error = "cannot read '" + name + "': " + std::strerror(error);
    return read;
  }
  text.resize(size);
  return ReadCaseText(text, name);
}

std::string CaseText(const TCase &c) {
  std::string text = "# A Quorvel case: one design of the pump zone of a vented single-screw\n"
                     "# extruder. Each key is the quorvel-report option of that name.\n";
  std::string inputs;
  for (std::size_t i = 0; i < InputFields.size(); ++i)
    AppendNumber(inputs, InputFields[i].Option, c.Inputs[i]);
  if (!inputs.empty())
    text += "\n[inputs]\n" + inputs;
  text += NumbersTable(c, "melt");
  for (const TDieElement &e : c.Die) {
    const TDieShapeInfo &shape = InfoOf(e.Shape);
    text += "\n[[die]]\nshape = \"" + std::string(shape.Name) + "\"\n";
    for (const TDieKey &key : shape.Keys)
      AppendNumber(text, key.Name, e.*key.Member);
  }
  text += NumbersTable(c, "question");
  if (c.Units || c.FlowUnits || c.LengthUnits || c.ViscosityUnits) {
    text += "\n[units]\n";
    if (c.Units)
      text += "units = \"" + *c.Units + "\"\n";
    if (c.FlowUnits)
      text += "flow-units = \"" + *c.FlowUnits + "\"\n";
    if (c.LengthUnits)
      text += "length-units = \"" + *c.LengthUnits + "\"\n";
    if (c.ViscosityUnits)
      text += "viscosity-units = \"" + *c.ViscosityUnits + "\"\n";
  }
  return text;
}
