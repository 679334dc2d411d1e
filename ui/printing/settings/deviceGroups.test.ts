import { describe, expect, it } from "vitest";
import type { BtConnectionStatus, BtDevice } from "../bluetooth";
import { groupDevices } from "./deviceGroups";

const device = (id: string, fields: Partial<BtDevice> = {}): BtDevice => ({
  id,
  name: id,
  paired: false,
  connected: false,
  rssi: null,
  reachable: false,
  isLikelyThermal: false,
  score: 0,
  ...fields,
});

const none: BtConnectionStatus = { connected: false, deviceId: null, deviceName: null };
const names = (devices: BtDevice[], status = none) =>
  Object.fromEntries(
    groupDevices(devices, status).map((group) => [group.id, group.devices.map((d) => d.id)]),
  );

describe("Bluetooth device groups", () => {
  it("puts what answers now first, paired-but-silent next, the rest last", () => {
    const devices = [
      device("silent-unpaired"),
      device("silent-paired", { paired: true }),
      device("reachable", { reachable: true }),
      device("has-rssi", { rssi: -80 }),
      device("flag-connected", { connected: true }),
      device("status-connected", { paired: true }),
    ];
    const status = { connected: true, deviceId: "STATUS-CONNECTED", deviceName: null };
    expect(names(devices, status)).toEqual({
      available: ["status-connected", "has-rssi", "flag-connected", "reachable"],
      pairedSilent: ["silent-paired"],
      others: ["silent-unpaired"],
    });
  });

  it.each([
    {
      rule: "the device the connection points to leads",
      devices: [device("a", { paired: true, score: 90, reachable: true }), device("b", { reachable: true })],
      status: { connected: true, deviceId: "b", deviceName: null },
      order: ["b", "a"],
    },
    {
      rule: "a stale status pointing at a device does not count when not connected",
      devices: [device("a", { paired: true, reachable: true }), device("b", { reachable: true })],
      status: { connected: false, deviceId: "b", deviceName: null },
      order: ["a", "b"],
    },
    {
      rule: "paired before unpaired, whatever the score",
      devices: [device("a", { score: 99, reachable: true }), device("b", { paired: true, reachable: true })],
      status: none,
      order: ["b", "a"],
    },
    {
      rule: "higher score first",
      devices: [device("a", { score: 10, reachable: true }), device("b", { score: 70, reachable: true })],
      status: none,
      order: ["b", "a"],
    },
    {
      rule: "stronger signal first; a missing one counts as -999",
      devices: [
        device("none", { reachable: true }),
        device("weak", { rssi: -90 }),
        device("strong", { rssi: -40 }),
        device("floor", { rssi: -1000 }),
      ],
      status: none,
      order: ["strong", "weak", "none", "floor"],
    },
    {
      rule: "names in Brazilian Portuguese order, accents beside their letter",
      devices: [
        device("1", { name: "Zebra", reachable: true }),
        device("2", { name: "Éclair", reachable: true }),
        device("3", { name: "Ana", reachable: true }),
        device("4", { name: "ébano", reachable: true }),
      ],
      status: none,
      order: ["3", "4", "2", "1"],
    },
  ])("orders a group: $rule", ({ devices, status, order }) => {
    expect(names(devices, status).available).toEqual(order);
  });
});
