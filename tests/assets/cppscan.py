"""Reads the game's C++ sources far enough to find what they ask for.

The asset checks need three things from the code: every string literal (resource names and
printf-style name patterns), the simple constants and tables those literals travel through, and
the helper functions that hand one of their parameters on to a look-up such as
`SHLanguages::valueForString`. This is a tokenizer plus a few token patterns, not a C++ parser:
it understands comments, string and character literals (raw ones too), adjacent literal
concatenation, `NAME = "text";` and `NAME = 12;` constants, `NAME[] = {...};` tables and
`name(params) {body}` definitions, which is all the game's code uses for these names.
"""

import os
import re

SOURCE_EXTENSIONS = (".cpp", ".h")
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "alignof", "decltype",
            "static_assert", "defined", "noexcept"}

_IDENT = re.compile(r"[A-Za-z_]\w*")
_NUMBER = re.compile(r"(?:0[xX][0-9A-Fa-f']+|\d[\d']*(?:\.\d*)?(?:[eE][-+]?\d+)?)[uUlLfFzZ]*")
_STRING_PREFIX = re.compile(r'(?:u8|u|U|L)?R?"')
_PUNCT = ("::", "->", "==", "!=", "<=", ">=", "&&", "||", "<<", ">>", "++", "--", "+=", "-=")


class Token:
    __slots__ = ("kind", "text", "line")

    def __init__(self, kind, text, line):
        self.kind = kind  # "id", "num", "str", "chr", "op"
        self.text = text  # for "str": the literal's contents, escapes left as written
        self.line = line

    def __repr__(self):
        return "%s(%r)@%d" % (self.kind, self.text, self.line)


def tokenize(source):
    """Tokens of a C++ source; comments and preprocessor lines are dropped, adjacent string
    literals are joined into one token."""
    tokens = []
    i, line, n = 0, 1, len(source)
    at_line_start = True
    while i < n:
        c = source[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "#" and at_line_start:
            # A directive runs to the end of the line, with backslash continuations.
            while i < n and source[i] != "\n":
                if source[i] == "\\" and i + 1 < n and source[i + 1] == "\n":
                    line += 1
                    i += 1
                i += 1
            continue
        at_line_start = False
        if source.startswith("//", i):
            end = source.find("\n", i)
            i = n if end < 0 else end
            continue
        if source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += source.count("\n", i, end)
            i = end
            continue
        prefix = _STRING_PREFIX.match(source, i)
        if prefix:
            start_line = line
            if prefix.group(0).endswith('R"'):
                open_paren = source.find("(", prefix.end())
                delimiter = source[prefix.end():open_paren]
                close = source.find(")" + delimiter + '"', open_paren)
                close = n if close < 0 else close
                text = source[open_paren + 1:close]
                end = min(n, close + len(delimiter) + 2)
            else:
                j = prefix.end()
                while j < n and source[j] != '"' and source[j] != "\n":
                    j += 2 if source[j] == "\\" else 1
                text = unescape(source[prefix.end():j])
                end = j + 1
            line += source.count("\n", i, end)
            if tokens and tokens[-1].kind == "str":
                tokens[-1].text += text
            else:
                tokens.append(Token("str", text, start_line))
            i = end
            continue
        if c == "'":
            j = i + 1
            while j < n and source[j] != "'" and source[j] != "\n":
                j += 2 if source[j] == "\\" else 1
            tokens.append(Token("chr", source[i + 1:j], line))
            i = j + 1
            continue
        match = _IDENT.match(source, i)
        if match:
            tokens.append(Token("id", match.group(0), line))
            i = match.end()
            continue
        match = _NUMBER.match(source, i)
        if match:
            tokens.append(Token("num", match.group(0), line))
            i = match.end()
            continue
        two = source[i:i + 2]
        if two in _PUNCT:
            tokens.append(Token("op", two, line))
            i += 2
            continue
        tokens.append(Token("op", c, line))
        i += 1
    return tokens


_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'", "?": "?"}


def unescape(text):
    """The characters a literal's simple escapes stand for (others are kept as written)."""
    return re.sub(r"\\(.)", lambda m: _ESCAPES.get(m.group(1), m.group(0)), text)


_CLOSERS = {"(": ")", "[": "]", "{": "}"}


def matching(tokens, index):
    """Index of the bracket closing the one at `index` (or len(tokens) when unbalanced)."""
    opener = tokens[index].text
    closer = _CLOSERS[opener]
    depth = 0
    for j in range(index, len(tokens)):
        if tokens[j].kind != "op":
            continue
        if tokens[j].text == opener:
            depth += 1
        elif tokens[j].text == closer:
            depth -= 1
            if depth == 0:
                return j
    return len(tokens)


def split_arguments(tokens, open_index, close_index):
    """Top-level comma-separated pieces between two brackets, as token lists."""
    pieces, current, depth = [], [], 0
    for token in tokens[open_index + 1:close_index]:
        if token.kind == "op" and token.text in "([{":
            depth += 1
        elif token.kind == "op" and token.text in ")]}":
            depth -= 1
        if depth == 0 and token.kind == "op" and token.text == ",":
            pieces.append(current)
            current = []
        else:
            current.append(token)
    if current or pieces:
        pieces.append(current)
    return pieces


def number_value(text):
    text = text.replace("'", "").rstrip("uUlLzZ")
    try:
        return int(text, 0)
    except ValueError:
        return None


class SourceFile:
    """One scanned source: its tokens, constants, tables, function definitions and calls."""

    def __init__(self, path, relative, text):
        self.path = path
        self.relative = relative
        self.tokens = tokenize(text)
        self.functions = []  # (name, [parameter names], body start, body end)
        self._find_functions()
        self.strings, self.numbers, self.tables = collect_constants(self.tokens)

    def _find_functions(self):
        tokens = self.tokens
        for i, token in enumerate(tokens):
            if token.kind != "id" or token.text in KEYWORDS:
                continue
            if i + 1 >= len(tokens) or tokens[i + 1].text != "(":
                continue
            close = matching(tokens, i + 1)
            j = close + 1
            while j < len(tokens) and tokens[j].kind == "id" and tokens[j].text in (
                    "const", "noexcept", "override", "final"):
                j += 1
            if j >= len(tokens) or tokens[j].text != "{":
                continue
            parameters = []
            for piece in split_arguments(tokens, i + 1, close):
                cut = next((k for k, t in enumerate(piece) if t.text == "="), len(piece))
                names = [t.text for t in piece[:cut] if t.kind == "id"]
                parameters.append(names[-1] if names else None)
            self.functions.append((token.text, parameters, j, matching(tokens, j)))

    def enclosing_function(self, index):
        best = None
        for function in self.functions:
            if function[2] < index < function[3]:
                if best is None or function[2] > best[2]:
                    best = function
        return best

    def calls(self, names):
        """(name, argument token lists, index) of every call to one of `names`."""
        tokens = self.tokens
        for i, token in enumerate(tokens):
            if token.kind == "id" and token.text in names and i + 1 < len(tokens) \
                    and tokens[i + 1].text == "(":
                if i > 0 and tokens[i - 1].kind == "id" and tokens[i - 1].text not in (
                        "return", "else", "case"):
                    continue  # a declaration or definition: "std::string name(...)"
                close = matching(tokens, i + 1)
                if self._definition_at(close):
                    continue  # "Class::name(params) {": the helper's own definition
                yield token.text, split_arguments(tokens, i + 1, close), i

    def _definition_at(self, close):
        j = close + 1
        while j < len(self.tokens) and self.tokens[j].text in ("const", "noexcept", "override",
                                                                "final"):
            j += 1
        return j < len(self.tokens) and self.tokens[j].text == "{"


class CodeBase:
    """The scanned sources under a root: literals, constants, tables and helper functions."""

    def __init__(self, root, folders):
        self.root = root
        self.files = []
        for folder in folders:
            for base, dirs, names in os.walk(os.path.join(root, folder)):
                dirs.sort()
                for name in sorted(names):
                    if name.endswith(SOURCE_EXTENSIONS):
                        path = os.path.join(base, name)
                        with open(path, encoding="utf-8", errors="replace") as f:
                            text = f.read()
                        self.files.append(SourceFile(path, os.path.relpath(path, root), text))
        # Constants of all files together; a file's own constants win in `resolve`.
        self.strings, self.numbers, self.tables = {}, {}, {}
        for source in self.files:
            for mine, merged in ((source.strings, self.strings), (source.numbers, self.numbers),
                                 (source.tables, self.tables)):
                for name, value in mine.items():
                    merged.setdefault(name, value)

    def number(self, name):
        if name not in self.numbers:
            raise KeyError("the code defines no integer constant %s" % name)
        return self.numbers[name]

    def integers(self, name):
        """An integer table such as kCNLevelAmount = {40, 30, 30, 30}."""
        if name not in self.tables:
            raise KeyError("the code defines no table %s" % name)
        values = []
        for row in self.tables[name]:
            for cell in row:
                if len(cell) == 1 and cell[0].kind == "num":
                    values.append(number_value(cell[0].text))
        return values

    def rows(self, name):
        """Rows of a table of records, each row a list of cell values (text, int or None)."""
        if name not in self.tables:
            raise KeyError("the code defines no table %s" % name)
        result = []
        for row in self.tables[name]:
            cells = []
            for cell in row:
                if len(cell) == 1 and cell[0].kind == "str":
                    cells.append(cell[0].text)
                elif len(cell) == 1 and cell[0].kind == "num":
                    cells.append(number_value(cell[0].text))
                else:
                    cells.append(None)
            result.append(cells)
        return result

    def literals(self):
        """(text, file, line) of every string literal."""
        for source in self.files:
            for token in source.tokens:
                if token.kind == "str":
                    yield token.text, source.relative, token.line

    def helpers(self, lookups):
        """Every function that passes one of its parameters straight to a look-up.

        `lookups` maps a look-up name to the argument positions that carry the name looked up;
        the result adds each helper found (a function whose parameter reaches such a position,
        directly or through another helper) with its own positions."""
        found = {name: set(positions) for name, positions in lookups.items()}
        changed = True
        while changed:
            changed = False
            for source in self.files:
                for name, parameters, start, end in source.functions:
                    for callee, arguments, index in source.calls(found):
                        if not start < index < end:
                            continue
                        for position in list(found[callee]):
                            if position >= len(arguments):
                                continue
                            forwarded = plain_name(arguments[position])
                            if forwarded in parameters:
                                slot = parameters.index(forwarded)
                                if slot not in found.setdefault(name, set()):
                                    found[name].add(slot)
                                    changed = True
        return found

    def resolve(self, source, argument, index):
        """What an argument given to a look-up can be: (texts, forwarded, unresolved).

        A literal, a string constant, an element of a table of texts, or a choice between
        literals (`a ? "x" : "y"`) resolve to their texts; a parameter of the enclosing function
        is `forwarded` (that function is a helper, checked at its own call sites)."""
        name = plain_name(argument)
        if len(argument) == 1 and argument[0].kind == "str":
            return [argument[0].text], False, False
        if name is not None:
            function = source.enclosing_function(index)
            if function is not None and name in function[1]:
                return [], True, False
            for strings in (source.strings, self.strings):
                if name in strings:
                    return [strings[name]], False, False
            return [], False, True
        table = subscripted_table(argument)
        if table is not None and table in self.tables:
            texts = [cell for row in self.rows(table) for cell in row if isinstance(cell, str)]
            if texts:
                return texts, False, False
        if any(t.text == "?" for t in argument) and all(
                t.kind in ("str", "id", "num", "chr") or t.text in "?:()!<>=&|+-*/%.[]"
                or t.text in ("==", "!=", "<=", ">=", "&&", "||", "::", "->")
                for t in argument):
            texts = [t.text for t in argument if t.kind == "str"]
            if texts:
                return texts, False, False
        return [], False, True


def collect_constants(tokens):
    """`NAME = "text";`, `NAME = 12;` and `NAME[...] = {...};` of a token list: three maps from
    the name to the text, the integer and the table rows (each a list of cells, a cell a token
    list)."""
    strings, numbers, tables = {}, {}, {}
    for i, token in enumerate(tokens):
        if token.kind != "id" or i + 2 >= len(tokens):
            continue
        after = tokens[i + 1]
        if after.text == "=" and i + 3 < len(tokens) and tokens[i + 3].text in (";", ","):
            value = tokens[i + 2]
            if value.kind == "str":
                strings.setdefault(token.text, value.text)
            elif value.kind == "num" and number_value(value.text) is not None:
                numbers.setdefault(token.text, number_value(value.text))
        elif after.text == "[":
            close = matching(tokens, i + 1)
            # Several dimensions: NAME[a][b] = {...}
            while close + 1 < len(tokens) and tokens[close + 1].text == "[":
                close = matching(tokens, close + 1)
            if close + 2 < len(tokens) and tokens[close + 1].text == "=" \
                    and tokens[close + 2].text == "{":
                end = matching(tokens, close + 2)
                rows = []
                for piece in split_arguments(tokens, close + 2, end):
                    if piece and piece[0].text == "{":
                        rows.append(split_arguments(piece, 0, matching(piece, 0)))
                    elif piece:
                        rows.append([piece])
                tables.setdefault(token.text, rows)
    return strings, numbers, tables


def plain_name(argument):
    """The variable named by an argument (`name`, `ns::name`, `name.c_str()`,
    `std::string(name)`), or None."""
    texts = [t.text for t in argument]
    if len(texts) >= 4 and texts[-3:] == ["c_str", "(", ")"] and texts[-4] in (".", "->"):
        texts = texts[:-4]
    if len(texts) >= 4 and texts[-1] == ")" and texts[-2] != "(" and "(" in texts:
        # std::string(name) or std::string_view(name)
        inner = texts[texts.index("(") + 1:-1]
        if len(inner) == 1:
            texts = inner
    if texts and all(t == "::" or _IDENT.fullmatch(t) for t in texts) and texts[-1] != "::":
        return texts[-1] if _IDENT.fullmatch(texts[-1]) else None
    return None


def subscripted_table(argument):
    """`table[expr]` or `ns::table[expr]`: the table's name, else None."""
    texts = [t.text for t in argument]
    if "[" not in texts or texts[-1] != "]":
        return None
    head = texts[:texts.index("[")]
    if head and all(t == "::" or _IDENT.fullmatch(t) for t in head) and head[-1] != "::":
        return head[-1]
    return None
