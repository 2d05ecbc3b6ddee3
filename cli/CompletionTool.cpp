// quorvel-completions: writes the shell completions of quorvel-report at build time from the
// command's own option table, so a new option completes without anyone remembering to.
//   quorvel-completions BASH_FILE ZSH_FILE
#include "cli/CliOptions.h"
#include "core/InputData.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using enum TCliOptionText;

// The separator goes in whenever the text so far is not empty, so it stands between words and not
// before the first: help and version with " --" between them give "help --version". An empty list
// gives an empty text.
std::string Joined(const std::vector<std::string_view> &words, std::string_view separator) {
  std::string text;
  for (const std::string_view word : words)
    text += (text.empty() ? "" : std::string(separator)) + std::string(word);
  return text;
}

// "NAME=" for every input and the measured output, the words that --sweep completes to.
std::vector<std::string_view> SweepWords() {
  static std::vector<std::string> names;
  if (names.empty()) {
    for (const TInputField &field : InputFields)
      names.push_back(std::string(field.Option) + "=");
    names.push_back(std::string(MeasuredOutputName) + "=");
  }
  return {names.begin(), names.end()};
}

// The options whose text the shell cannot guess: nothing is offered after them.
std::string BashFreeTextCases(const std::vector<TCliOptionInfo> &table) {
  // The names become one case pattern: options a and b give "--a|--b)". Its arm returns with
  // COMPREPLY still empty.
  std::string cases;
  for (const TCliOptionInfo &option : table)
    if (option.Text == otAny)
      cases += (cases.empty() ? "" : "|") + ("--" + std::string(option.Name));
  return "    " + cases + ")\n      return ;;\n";
}

// Every line of a compgen call into COMPREPLY, one name per line: names with blanks stay
// whole (an unquoted $(...) would split them and expand their wildcards).
std::string BashWords(const std::vector<std::string_view> &words) {
  return "mapfile -t COMPREPLY < <(compgen -W '" + Joined(words, " ") + "' -- \"$cur\")";
}

// The helpers, for a shell with or without bash-completion. bash-completion (which loads
// this file from its folder on first use) has _init_completion, which puts "--option=value"
// back together, and _filedir, which completes quoted names as ls shows them. Sourced alone,
// the file does the same itself: compgen -f gets the word as readline holds it, the
// function's second argument, and readline takes off its quotes once, knowing which quote
// is still open. (Unquoting it here as well would take a typed "\\" or "'" off twice.)
constexpr std::string_view BashHelpers =
    R"sh(# bash completion for quorvel-report, written from its option table

# Sets cur, prev and split as _init_completion -s does: "--option=value" is one word for
# the shell but three in COMP_WORDS.
_quorvel_report_words() {
  local i words=()
  for ((i = 0; i <= COMP_CWORD; i++)); do
    if ((i > 0)) && [[ ${COMP_WORDS[i]} == = || ${COMP_WORDS[i - 1]} == = ]]; then
      words[${#words[@]} - 1]+=${COMP_WORDS[i]}
    else
      words+=("${COMP_WORDS[i]}")
    fi
  done
  cur=${words[-1]} prev=${words[-2]} split=false
  if [[ $cur == --?*=* ]]; then
    prev=${cur%%=*} cur=${cur#*=} split=true
  fi
}

# Names of files and folders, one per line into COMPREPLY: blanks and wildcards in them stay
# as they are, and readline quotes what it inserts (-o filenames).
_quorvel_report_files() {
  if declare -F _filedir >/dev/null; then
    _filedir
    return
  fi
  compopt -o filenames
  mapfile -t COMPREPLY < <(compgen -f -- "$typed")
}

)sh";

std::string BashScript(const std::vector<TCliOptionInfo> &table) {
  std::string text = std::string(BashHelpers) +
                     "_quorvel_report() {\n"
                     "  local cur prev words cword split typed=${2-}\n"
                     "  if declare -F _init_completion >/dev/null; then\n"
                     "    _init_completion -s || return\n"
                     "  else\n"
                     "    COMPREPLY=()\n"
                     "    _quorvel_report_words\n"
                     "  fi\n"
                     "  # After \"--\" every word is a file name.\n"
                     "  local i\n"
                     "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
                     "    if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
                     "      _quorvel_report_files\n"
                     "      return\n"
                     "    fi\n"
                     "  done\n"
                     "  case $prev in\n";
  std::vector<std::string_view> all;
  for (const TCliOptionInfo &option : table) {
    const std::string name = "--" + std::string(option.Name);
    all.push_back(option.Name);
    if (option.Text == otChoice)
      text += "    " + name + ")\n      " + BashWords(option.Choices) + "\n      return ;;\n";
    else if (option.Text == otFile)
      text += "    " + name + ")\n      _quorvel_report_files\n      return ;;\n";
    else if (option.Text == otInputName)
      text += "    " + name + ")\n      compopt -o nospace\n      " + BashWords(SweepWords()) +
              "\n      return ;;\n";
  }
  text += BashFreeTextCases(table);
  const std::string options = "--" + Joined(all, " --") + " --";
  text += "  esac\n"
          "  [[ $split == true ]] && return\n"
          "  if [[ $cur == -* ]]; then\n"
          "    " +
          BashWords({options}) +
          "\n"
          "    return\n"
          "  fi\n"
          "  _quorvel_report_files\n"
          "}\n"
          "complete -F _quorvel_report quorvel-report\n";
  return text;
}

// A description inside zsh's [...] and '...': no brackets, no single quotes.
std::string ZshText(std::string_view text) {
  std::string out;
  // A single quote cannot be escaped inside single quotes, so it closes the string, adds an
  // escaped quote and opens the string again: it's becomes it'\''s. A bare bracket could end the
  // description early.
  for (const char c : text)
    if (c == '[' || c == ']')
      out += std::string("\\") + c;
    else if (c == '\'')
      out += "'\\''";
    else
      out += c;
  return out;
}

// "--name=" for an option with a text: zsh then completes it both as "--name=TEXT" and
// as "--name TEXT".
std::string ZshSpec(const TCliOptionInfo &option) {
  const std::string name = "--" + std::string(option.Name);
  const std::string summary = "[" + ZshText(option.Summary) + "]";
  switch (option.Text) {
  case otNone:
    return (option.Name == "help" || option.Name == "version" ? "'(- *)" : "'") + name + summary +
           "'";
  case otAny:
    return "'" + name + "=" + summary + ":text: '";
  case otChoice:
    return "'" + name + "=" + summary + ":" + std::string(option.Name) + ":(" +
           Joined(option.Choices, " ") + ")'";
  case otFile:
    return "'" + name + "=" + summary + ":file:_files'";
  case otInputName:
    // No space after "NAME=": FROM:TO:COUNT follows in the same word.
    return "'*" + name + "=" + summary + ":NAME=FROM\\:TO\\:COUNT:{compadd -S \"\" -- " +
           Joined(SweepWords(), " ") + "}'";
  }
  return "";
}

std::string ZshScript(const std::vector<TCliOptionInfo> &table) {
  // zsh looks for #compdef on the first line of the file. The specs that follow continue one
  // _arguments command through their trailing backslashes; the last one, for the report file, has
  // none and ends it.
  std::string text = "#compdef quorvel-report\n"
                     "# zsh completion for quorvel-report, written from its option table\n"
                     "_arguments -S \\\n";
  for (const TCliOptionInfo &option : table)
    text += "  " + ZshSpec(option) + " \\\n";
  text += "  ':report file:_files'\n";
  return text;
}

bool Write(const char *path, const std::string &text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // Buffered bytes may fail only when they reach the file, so the flush comes before the test. A
  // file that did not open fails the same test.
  file.flush();
  if (file)
    return true;
  std::fprintf(stderr, "quorvel-completions: cannot write %s\n", path);
  return false;
}

} // namespace

int main(int argc, char *argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorvel-completions BASH_FILE ZSH_FILE\n");
    return 2;
  }
  const std::vector<TCliOptionInfo> table = CliOptionTable();
  // The && stops at the first failure: when the bash file cannot be written, the zsh file is not
  // touched.
  return Write(argv[1], BashScript(table)) && Write(argv[2], ZshScript(table)) ? 0 : 1;
}
