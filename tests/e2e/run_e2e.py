#!/usr/bin/env python3
"""Runs end-to-end scenarios of the bar on one desktop.

    run_e2e.py --desktop x11 --exe build/dev/bin/quillet --xclient ... --file-manager ... \\
        --artefacts DIR NAME...
    run_e2e.py --desktop wine --exe build/win-cross/bin/quillet.exe --window ... --probe ... \\
        --prefix build/win-cross/wine/e2e-prefix --artefacts DIR NAME...

NAME is a module (test_search), a class (test_search.SearchTest) or one test
(test_search.SearchTest.test_engine_targets), as unittest names them; scenarios/ holds the
scenarios of both desktops, x11/ and win/ those of one desktop alone.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import runner  # noqa: E402

if __name__ == "__main__":
    sys.exit(runner.main(__doc__))
