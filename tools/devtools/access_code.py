#!/usr/bin/env python3
"""Makes the settings pair for the developer window's access code.

The game keeps only a salted hash of the code (PBKDF2-HMAC-SHA256, 100000 rounds), never the
code itself. Run with the code on standard input, so it stays out of the shell's history:

    tools/devtools/access_code.py < code.txt

and put the two printed lines into content/Resources/ProjectSettings.json.
"""
import hashlib
import json
import os
import sys

ROUNDS = 100000  # AccessCode::kRounds


def main() -> int:
    code = sys.stdin.readline().strip()
    if not code.isdigit() or not 4 <= len(code) <= 12:
        print("access_code.py: the code must be 4 to 12 decimal digits", file=sys.stderr)
        return 2
    salt = os.urandom(16)
    digest = hashlib.pbkdf2_hmac("sha256", code.encode(), salt, ROUNDS)
    print('"hidden_info_code_salt": ' + json.dumps(salt.hex()) + ",")
    print('"hidden_info_code_hash": ' + json.dumps(digest.hex()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
