#!/usr/bin/env python3
"""Holds the guide's section «Сообщения программы» against the messages the
window can show, as the sources say them.

    check_messages.py SOURCE_ROOT GUIDE [--list]

What counts as a message:
  * every Russian string literal in app/ and commands/ (but for the
    screenshot tool) that is passed to showMessage, showMessageBox or
    askYesNo, or that stands in a function listed in MESSAGE_FUNCTIONS
    (warnings, refusals and the reasons of bad lines);
  * the English messages of the exceptions: the literal parts of the
    arguments of every `Exception(...)`, `E...Error(...)` and the drawing
    reader's `fail(...)` in the core (a part that is no literal is a
    variable, "…"), named constants handed to them, and every literal of
    the functions in ENGLISH_FUNCTIONS (the run-time error texts, the error
    window's last lines, "Unknown error").
A Russian literal that is neither a message nor in a label call
(LABEL_CALLS) nor in a function of NOT_MESSAGES stops the check with its
place: a new text must be sorted into one of them, so no message goes
unnoticed.

Each message's fixed parts (%1, %2, ... and the variables are "…") must be
found, in order, in one entry of the section: a bullet or table row that
starts with the message in backticks, where "…" stands for what varies.
Each entry must in turn be said by the program: its words are covered by
the messages found in it (but for the words that list line numbers).
"""
import re
import sys
from pathlib import Path

MESSAGE_CALLS = {"showMessage", "showMessageBox", "askYesNo"}
# Captions, column heads, tool tips and file filters: labels, not messages.
LABEL_CALLS = {
    "QLabel", "addRow", "makeTable", "setToolTip", "QCheckBox", "addButton", "setWindowTitle", "addAction",
    "QPushButton", "setNameFilters", "getSaveFileName", "setCell",
}
MESSAGE_FUNCTIONS = {
    # app/point_format_dialog.cpp: the reasons, warnings and the dialog's notes
    "detectionProblemText", "badLineReason", "readingWarningText", "buildWidgets", "settingsChanged",
    "readingDone", "showReadingNote", "updateAcceptance",
    # app/code_texts.cpp
    "codeTableProblemText", "codeTableProblemsText", "codeWarningsText", "codeSummaryText",
    # app/tf_main.cpp
    "badLinesText", "warningsText", "choosePointFormat", "firstLineIsPoint", "openGuide", "settings",
}
# Words and pieces that other texts are built of, and what is no message at
# all (the log's count line, the preview's status, the dialog's counts).
NOT_MESSAGES = {
    "RoleTexts", "SeparatorTexts", "MarkTexts", "encodingText", "columnName", "numbersText", "aboutLines",
    "linesText", "columnsText", "pointsText", "otherLine", "quoted", "quotedLine", "readingDescription",
    "showReading", "showLinesBeforePoints", "showPoints", "rebuildRoleCombos", "describe", "PreviewWindow",
    "ListOutput", "guideName", "TfMain", "FileNameEdit", "contextMenuEvent", "duplicateNameText",
}
ENGLISH_FUNCTIONS = {"messageFor", "unknownMessage", "errorDialogText", "runGuarded"}
EXCEPTION_CALL = re.compile(r"^(Exception|E[A-Z]\w*Error|fail)$")
# Messages that come from the C++ library, not from our sources.
LIBRARY_MESSAGES = ["std::bad_alloc"]
# Words an entry may hold beside the messages: the lines a message names.
LINE_WORDS = {"строка", "строки", "и", "ещё"}

CYRILLIC = re.compile(r"[А-Яа-яЁё]")
LETTER = re.compile(r"[A-Za-zА-Яа-яЁё]")
WORD = re.compile(r"[A-Za-zА-Яа-яЁё][A-Za-zА-Яа-яЁё\-]+")
TOKEN = re.compile(r'''
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>"(?:[^"\\\n]|\\.)*")
  | (?P<char>'(?:[^'\\\n]|\\.)+')
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<number>\d[\w.]*)
  | (?P<space>\s+)
  | (?P<punct>::|->|.)
''', re.S | re.X)
HEADER = re.compile(r"^(?!namespace\b|using\b|static_assert\b|template\b\s*<[^>]*>\s*$)[A-Za-z].*?(~?\w+)\s*(?:\(|=|\{|\[|$)",
                    re.M)


def unescape(literal):
    body = literal[1:-1]
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "r": "\r", "t": "\t"}.get(m.group(1), m.group(1)), body)


class Source:
    def __init__(self, path):
        self.path = path
        self.text = path.read_text(encoding="utf-8")
        self.tokens = []  # (kind, value, offset)
        for m in TOKEN.finditer(self.text):
            kind = m.lastgroup
            if kind in ("comment", "space"):
                continue
            self.tokens.append((kind, m.group(), m.start()))
        self.headers = []  # (offset, name)
        for m in HEADER.finditer(self.text):
            line = m.group(0)
            if line.startswith(("return", "case", "default", "break")):
                continue
            self.headers.append((m.start(), m.group(1)))

    def line_of(self, offset):
        return self.text.count("\n", 0, offset) + 1

    def function_at(self, offset):
        name = None
        for start, header in self.headers:
            if start > offset:
                break
            name = header
        return name

    def enclosing_calls(self, index):
        """Names of the calls whose parentheses hold token `index`, innermost first."""
        calls, depth = [], 0
        for i in range(index - 1, -1, -1):
            kind, value, _ = self.tokens[i]
            if value == ")":
                depth += 1
            elif value == "(":
                if depth == 0:
                    j = i - 1
                    while j >= 0 and self.tokens[j][1] in (">",):  # new QLabel<...>( is not used; keep simple
                        j -= 1
                    calls.append(self.tokens[j][1] if j >= 0 and self.tokens[j][0] == "ident" else "")
                else:
                    depth -= 1
            elif value in ("{", "}", ";") and depth == 0 and calls:
                # A statement boundary outside any call: the calls found so far are all there are
                # unless a lambda body sits inside an argument list; go on to catch those.
                pass
        return calls

    def literal_groups(self):
        """Adjacent string literals joined: (first token index, text, offset)."""
        i = 0
        while i < len(self.tokens):
            if self.tokens[i][0] == "string":
                j, text = i, ""
                while j < len(self.tokens) and self.tokens[j][0] == "string":
                    text += unescape(self.tokens[j][1])
                    j += 1
                yield i, text, self.tokens[i][2]
                i = j
            else:
                i += 1

    def call_arguments(self, index):
        """The arguments of the call whose '(' is token `index`: lists of tokens."""
        args, current, depth = [], [], 0
        for kind, value, offset in self.tokens[index + 1:]:
            if value in "([{" and kind == "punct":
                depth += 1
            elif value in ")]}" and kind == "punct":
                if depth == 0:
                    break
                depth -= 1
            if value == "," and depth == 0:
                args.append(current)
                current = []
            else:
                current.append((kind, value, offset))
        if current:
            args.append(current)
        return args


def expression_text(tokens):
    """A concatenation's text: the literals, "…" for everything else."""
    operands, current, depth = [], [], 0
    for token in tokens:
        kind, value, _ = token
        if kind == "punct" and value in "([{":
            depth += 1
        elif kind == "punct" and value in ")]}":
            depth -= 1
        if depth == 0 and value == "+":
            operands.append(current)
            current = []
        else:
            current.append(token)
    operands.append(current)
    text = ""
    for operand in operands:
        literals = [t for t in operand if t[0] == "string"]
        if literals and len(literals) == len(operand):
            text += "".join(unescape(t[1]) for t in literals)
        elif not text.endswith("…"):
            text += "…"
    return text


def collect(root):
    """The program's messages: (text with "…" for what varies, where)."""
    messages, problems = [], []
    constants = {}
    core = ["app", "commands", "points", "reading", "codes", "dxf", "textio", "platform"]
    sources = []
    for folder in core:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".cpp", ".h") and path.name != "screenshot_main.cpp":
                sources.append(Source(path))
    for source in sources:
        for m in re.finditer(r'constexpr[^=;\n]*?(\w+)(?:\[\])?\s*=\s*("(?:[^"\\\n]|\\.)*")\s*;', source.text):
            constants[m.group(1)] = unescape(m.group(2))

    for source in sources:
        where = lambda offset: f"{source.path.relative_to(root)}:{source.line_of(offset)}"
        folder = source.path.relative_to(root).parts[0]
        # The window's Russian texts.
        if folder in ("app", "commands"):
            for index, text, offset in source.literal_groups():
                if not CYRILLIC.search(text):
                    continue
                function = source.function_at(offset)
                calls = source.enclosing_calls(index)
                if function in NOT_MESSAGES or LABEL_CALLS & set(calls):
                    continue
                if function in MESSAGE_FUNCTIONS or MESSAGE_CALLS & set(calls):
                    messages.append((text, where(offset)))
                else:
                    problems.append(f"{where(offset)}: {text!r} in {function}(): neither a message nor a label; "
                                    "name its function in MESSAGE_FUNCTIONS or NOT_MESSAGES")
        # The exceptions' English messages.
        for index, (kind, value, offset) in enumerate(source.tokens):
            if kind == "ident" and index + 1 < len(source.tokens) and source.tokens[index + 1][1] == "(" \
                    and EXCEPTION_CALL.match(value):
                for argument in source.call_arguments(index + 1):
                    if any(t[0] == "string" for t in argument):
                        messages.append((expression_text(argument), where(offset)))
                    elif len(argument) == 1 and argument[0][0] == "ident" and argument[0][1] in constants:
                        messages.append((constants[argument[0][1]], where(offset)))
        for index, text, offset in source.literal_groups():
            if source.function_at(offset) in ENGLISH_FUNCTIONS and LETTER.search(text):
                messages.append((text, where(offset)))
    for text in LIBRARY_MESSAGES:
        messages.append((text, "the C++ library"))
    # Fragments without two letters tell nothing (".", ", ").
    kept, seen = [], set()
    for text, place in messages:
        text = normalise(re.sub(r"%\d+", "…", text))
        if len(LETTER.findall(text)) >= 2 and text not in seen:
            seen.add(text)
            kept.append((text, place))
    return kept, problems


def normalise(text):
    return re.sub(r"\s+", " ", text).strip()


def pattern(message):
    """The message as a regular expression: "…" matches whatever the entry says there."""
    parts = [re.escape(part.strip()) for part in message.split("…")]
    return re.compile(r".*?".join(parts))


def guide_entries(guide):
    text = guide.read_text(encoding="utf-8")
    # From its heading to the next heading of its level or above.
    heading = re.search(r"^(#+)\s+Сообщения программы\s*$", text, re.M)
    if not heading:
        sys.exit(f"{guide}: no section «Сообщения программы»")
    level = len(heading.group(1))
    end = re.compile(r"^#{1,%d}\s" % level, re.M).search(text, heading.end())
    section = text[heading.end():end.start() if end else len(text)]
    entries = []
    for m in re.finditer(r"^\s*(?:[-*]|\|)\s*`([^`]+)`", section, re.M):
        entries.append(normalise(m.group(1)))
    return entries


def main():
    args = [a for a in sys.argv[1:] if a != "--list"]
    if len(args) != 2:
        sys.exit(__doc__)
    root, guide = Path(args[0]), Path(args[1])
    messages, problems = collect(root)
    if "--list" in sys.argv:
        for text, place in messages:
            print(f"{place}: {text}")
    entries = guide_entries(guide)
    failures = list(problems)
    covered = [[False] * len(entry) for entry in entries]
    for text, place in messages:
        regex = pattern(text)
        hits = 0
        for n, entry in enumerate(entries):
            for m in regex.finditer(entry):
                hits += 1
                for i in range(m.start(), m.end()):
                    covered[n][i] = True
        if not hits:
            failures.append(f"{place}: not in the guide's «Сообщения программы»: {text}")
    for n, entry in enumerate(entries):
        rest = "".join(" " if covered[n][i] else c for i, c in enumerate(entry))
        stray = [w for w in WORD.findall(rest) if w.lower() not in LINE_WORDS]
        if stray:
            failures.append(f"{guide}: the program does not say ({' '.join(stray)}): {entry}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(messages)} messages, {len(entries)} entries in the guide, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
