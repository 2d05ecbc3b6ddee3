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

// "NAME=" for every input, the words that --sweep completes to.
std::vector<std::string_view> SweepWords() {
  // The returned views point into these strings, which is why the list is static. It is filled on
  // the first call and must not change afterwards, or views handed out earlier would dangle.
  static std::vector<std::string> names;
  if (names.empty())
    for (const TInputField &field : InputFields)
      names.push_back(std::string(field.Option) + "=");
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

// The arms of the case look at the word before the cursor, and those that are written all return.
// An option without a text gets no arm, so control runs on past esac, where a word that begins
// with a dash completes to option names and anything else to files.
std::string BashScript(const std::vector<TCliOptionInfo> &table) {
  std::string text = "# bash completion for quorvel-report, written from its option table\n"
                     "_quorvel_report() {\n"
                     "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                     "  COMPREPLY=()\n"
                     "  case $prev in\n";
  std::vector<std::string_view> all;
  for (const TCliOptionInfo &option : table) {
    const std::string name = "--" + std::string(option.Name);
    all.push_back(option.Name);
    // The choices stand in single quotes and compgen splits them at blanks, so a choice must hold
    // neither a blank nor a single quote.
    if (option.Text == otChoice)
      text += "    " + name + ")\n      COMPREPLY=($(compgen -W '" + Joined(option.Choices, " ") +
              "' -- \"$cur\"))\n      return ;;\n";
    else if (option.Text == otFile)
      text += "    " + name +
              ")\n      compopt -o filenames\n      COMPREPLY=($(compgen -f -- \"$cur\"))\n"
              "      return ;;\n";
    else if (option.Text == otInputName)
      text += "    " + name + ")\n      compopt -o nospace\n      COMPREPLY=($(compgen -W '" +
              Joined(SweepWords(), " ") + "' -- \"$cur\"))\n      return ;;\n";
  }
  text += BashFreeTextCases(table);
  // The first name takes its dashes from the literal and the others from the separator; the last "
  // --" offers the end-of-options mark itself.
  text += "  esac\n"
          "  if [[ $cur == -* ]]; then\n"
          "    COMPREPLY=($(compgen -W '--" +
          Joined(all, " --") +
          " --' -- \"$cur\"))\n"
          "    return\n"
          "  fi\n"
          "  compopt -o filenames\n"
          "  COMPREPLY=($(compgen -f -- \"$cur\"))\n"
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

std::string ZshSpec(const TCliOptionInfo &option) {
  const std::string name = "--" + std::string(option.Name);
  const std::string summary = "[" + ZshText(option.Summary) + "]";
  switch (option.Text) {
  // The prefix (- *) makes zsh offer no other option or argument beside --help or --version.
  case otNone:
    return (option.Name == "help" || option.Name == "version" ? "'(- *)" : "'") + name + summary +
           "'";
  // An action of one blank tells _arguments that a text is required but that there is nothing to
  // offer for it.
  case otAny:
    return "'" + name + summary + ":text: '";
  case otChoice:
    return "'" + name + summary + ":" + std::string(option.Name) + ":(" +
           Joined(option.Choices, " ") + ")'";
  case otFile:
    return "'" + name + summary + ":file:_files'";
  // The leading * lets the option be given more than once, and the escaped colons keep the message
  // from ending at its own colons.
  case otInputName:
    return "'*" + name + summary + ":NAME=FROM\\:TO\\:COUNT:(" + Joined(SweepWords(), " ") + ")'";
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
