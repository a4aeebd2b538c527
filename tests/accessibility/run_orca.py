#!/usr/bin/python3
"""Starts Debian's Orca as /usr/bin/orca does, for a test: its debug log (what it would say, on the lines
"SPEECH OUTPUT:") goes to the file named first, line by line so that the test can read it while Orca runs; the
other arguments are Orca's own. Orca refuses to start while the user runs another Orca anywhere on the machine,
and names its process "orca"; on a shared machine it does neither here.
    run_orca.py <log> [orca arguments...]"""
import importlib.machinery
import importlib.util
import sys

loader = importlib.machinery.SourceFileLoader("orca_program", "/usr/bin/orca")
orca_program = importlib.util.module_from_spec(importlib.util.spec_from_loader("orca_program", loader))
loader.exec_module(orca_program)
orca_program.otherOrcas = lambda: []
orca_program.setProcessName = lambda name: False

from orca import debug  # noqa: E402

debug.debugLevel = debug.LEVEL_INFO
debug.debugFile = open(sys.argv[1], "w", buffering=1)
sys.argv = ["orca"] + sys.argv[2:]
sys.exit(orca_program.main())
