"""Minimal Python program against the installed module.

Usage: basic_client.py [rpc_port]
"""
import sys

import zudiro_rur


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    print("Python example: imported %s (controller port %d)" % (zudiro_rur.__name__, port))


if __name__ == "__main__":
    main()
