#!/bin/sh
# Runs one end-to-end scenario: tests/e2e/run.sh PROGRAM DATA_DIR SHOT_DIR SCENARIO.sh
# The scenario sources harness.sh, which reads the first three arguments.
set -u
scenario=${4:?scenario}
E2E_HOME=$(cd "$(dirname "$0")" && pwd)
. "$E2E_HOME/harness.sh"
. "$scenario"
echo "e2e: passed"
