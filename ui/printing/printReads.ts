/*
 * Reads that cannot change during one print are asked once.
 *
 * While a print holds the reads (from the moment an order heads the print queue until its
 * automatic print settled, and during every print run), the stored preferred records, the print
 * preferences and the list of CUPS queues are read from the app once and then answered from here.
 * Our own writes of those records replace the remembered answer; any other command that may change
 * them (connect, add or repair a queue, …) forgets everything. Connection and printer states are
 * always asked: a printer can go away in the middle of a print.
 * Failed reads are not remembered. Without a hold nothing is remembered.
 */

import type { NativeArgs } from "../native/bridge";

const ONCE_PER_PRINT = new Set([
  "print_get_prefs",
  "cups_list_printers",
  "cups_get_preferred",
  "usb_get_preferred",
  "bt_get_preferred",
]);

/** A write and the read whose answer it becomes. */
const WRITES: Record<string, { read: string; value: (args: NativeArgs) => unknown }> = {
  cups_set_preferred: { read: "cups_get_preferred", value: (args) => args.device ?? null },
  usb_set_preferred: { read: "usb_get_preferred", value: (args) => args.device ?? null },
  bt_set_preferred: { read: "bt_get_preferred", value: (args) => args.device ?? null },
  print_set_prefs: { read: "print_get_prefs", value: (args) => args.prefs ?? null },
};

/** Commands that leave the remembered answers true. */
const HARMLESS = new Set([
  "bt_connection_status",
  "usb_connection_status",
  "bt_printer_status",
  "usb_printer_status",
  "bt_print_raw",
  "usb_print_raw",
  "cups_print_raw",
  "bt_list_devices",
  "bt_adapter_status",
  "usb_list_ports",
  "cups_list_usb_devices",
  "cups_driver_status",
]);

let holds = 0;
const answers = new Map<string, Promise<unknown>>();

/** Starts remembering; the returned function ends this hold (once). */
export function holdPrintReads(): () => void {
  holds += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    holds -= 1;
    if (holds === 0) answers.clear();
  };
}

/** Runs one native command, answering a read from memory when a print holds the reads. */
export function throughPrintReads<T>(command: string, args: NativeArgs, run: () => Promise<T>): Promise<T> {
  if (ONCE_PER_PRINT.has(command)) {
    if (holds === 0) return run();
    const known = answers.get(command);
    if (known) return known as Promise<T>;
    const asked = run();
    answers.set(command, asked);
    asked.catch(() => {
      if (answers.get(command) === asked) answers.delete(command);
    });
    return asked;
  }
  const write = WRITES[command];
  const done = run();
  if (write) {
    answers.delete(write.read);
    if (holds > 0) {
      // Remembered once the app stored it; a failed write leaves the read to be asked again.
      done.then(
        () => {
          if (holds > 0) answers.set(write.read, Promise.resolve(write.value(args)));
        },
        () => undefined,
      );
    }
  } else if (!HARMLESS.has(command)) {
    answers.clear();
  }
  return done;
}
