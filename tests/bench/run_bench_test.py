#!/usr/bin/env python3
"""run_bench_test.py - the benchmark script's own arithmetic: which files a run makes, and a report
that fits a terminal while its Markdown keeps every column."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "bench"))
import run_bench  # noqa: E402
from bench_tables import Report  # noqa: E402

MiB = 1 << 20


class RunBenchTest(unittest.TestCase):
    def test_a_quick_run_makes_only_the_files_it_was_given(self):
        cases = [
            ([16 * MiB, 64 * MiB], [16 * MiB, 64 * MiB], 64 * MiB),
            ([64 * MiB, 512 * MiB, 2048 * MiB], [64 * MiB, 512 * MiB, 2048 * MiB], 2048 * MiB),
            ([64 * MiB, 16 * MiB, 64 * MiB], [16 * MiB, 64 * MiB], 64 * MiB),
        ]
        for given, throughput, cancel in cases:
            self.assertEqual(run_bench.planned_files(given), (throughput, cancel), given)

    def test_the_throughput_table_fits_a_terminal_and_keeps_all_columns_in_markdown(self):
        size = 512 * MiB
        runs = {"library": [(0.8, 0.7, 14600, 950), (0.9, 0.75, 14700, 951)],
                "curl": [(1.0, 0.9, 12400, 764), (1.1, 0.95, 12500, 765)],
                "ceiling": [(0.7, 0.6, 8200, 472), (0.75, 0.62, 8300, 473)]}
        report = Report()
        report.text("HTTPS")
        report.table(*run_bench.throughput_tables({size: runs}))
        terminal = report.terminal_lines()
        self.assertLessEqual(max(len(line) for line in terminal), 100, "\n".join(terminal))
        self.assertTrue(any("634" in line and "1.24 (1.22–1.25)×" in line for line in terminal),
                        terminal)
        markdown = report.markdown_lines()
        self.assertEqual(markdown[1].count("|"), 13)
        self.assertIn("| 512 MiB | 634 (597–671) | 512 (488–537) | 741 (716–767) |", markdown[3])


if __name__ == "__main__":
    unittest.main()
