#!/bin/bash
# Lists the libusb functions PROGRAM imports that STANDIN does not define; fails if any.
set -euo pipefail
program=$1
standin=$2
defined=$(nm -D --defined-only "$standin" | awk '/ libusb_/{print $3}' | sort -u)
if ! grep -qx libusb_control_transfer <<<"$defined"; then
    echo "$standin defines no libusb_control_transfer: not a stand-in" >&2
    exit 1
fi
missing=$(comm -23 <(nm -D --undefined-only "$program" | awk '/ libusb_/{print $2}' | sort -u) \
                   <(echo "$defined"))
if [ -n "$missing" ]; then
    echo "imported by $program but not defined by $standin:" >&2
    echo "$missing" >&2
    exit 1
fi
echo "$(nm -D --undefined-only "$program" | grep -c ' libusb_' || true) libusb imports, all defined"
