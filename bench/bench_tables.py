"""bench_tables.py - the benchmark's report: the same rows printed as aligned columns on a terminal
(wide tables split into narrower ones) and as Markdown tables in the results file."""


class Table:
    def __init__(self, *headers):
        self.headers = list(headers)
        self.rows = []

    def add(self, *cells):
        self.rows.append([str(cell) for cell in cells])

    def markdown(self):
        return (["| " + " | ".join(self.headers) + " |", "|" + "---|" * len(self.headers)] +
                ["| " + " | ".join(row) + " |" for row in self.rows])

    def aligned(self, indent="  "):
        widths = [max(len(cell) for cell in column) for column in zip(self.headers, *self.rows)]

        def line(cells):
            return (indent + "  ".join(c.ljust(w) for c, w in zip(cells, widths))).rstrip()

        return [line(self.headers)] + [line(row) for row in self.rows]


class Report:
    """Text lines and tables in order; a table may have narrower stand-ins for the terminal."""

    def __init__(self):
        self.blocks = []

    def text(self, *lines):
        self.blocks += [("text", line) for line in lines]

    def table(self, markdown_table, terminal_tables=None):
        self.blocks.append(("table", markdown_table, terminal_tables or [markdown_table]))

    def markdown_lines(self):
        lines = []
        for block in self.blocks:
            lines += [block[1]] if block[0] == "text" else block[1].markdown()
        return lines

    def terminal_lines(self):
        lines = []
        for block in self.blocks:
            if block[0] == "text":
                lines.append(block[1].removeprefix("### "))
                continue
            for index, table in enumerate(block[2]):
                lines += ([""] if index else []) + table.aligned()
        return lines
