// How the Bluetooth device list is split and ordered: what answers now first,
// then what is paired but silent, then the rest; inside a group the connected
// device leads and the likeliest printers follow.

import type { BtConnectionStatus, BtDevice } from "../bluetooth";

export type DeviceGroupId = "available" | "pairedSilent" | "others";

export interface DeviceGroup {
  id: DeviceGroupId;
  devices: BtDevice[];
}

export const sameDeviceId = (a: string | null | undefined, b: string | null | undefined): boolean =>
  typeof a === "string" && typeof b === "string" && a.toLowerCase() === b.toLowerCase();

export function isConnectedTo(status: BtConnectionStatus | null, device: BtDevice): boolean {
  return Boolean(status?.connected) && sameDeviceId(status?.deviceId, device.id);
}

function inRange(device: BtDevice, status: BtConnectionStatus | null): boolean {
  return (
    isConnectedTo(status, device) || device.connected || device.reachable || typeof device.rssi === "number"
  );
}

const MISSING_RSSI = -999;
const collator = new Intl.Collator("pt-BR");

function compare(status: BtConnectionStatus | null) {
  return (a: BtDevice, b: BtDevice): number =>
    Number(isConnectedTo(status, b)) - Number(isConnectedTo(status, a)) ||
    Number(b.paired) - Number(a.paired) ||
    b.score - a.score ||
    (b.rssi ?? MISSING_RSSI) - (a.rssi ?? MISSING_RSSI) ||
    collator.compare(a.name, b.name);
}

export function groupDevices(devices: readonly BtDevice[], status: BtConnectionStatus | null): DeviceGroup[] {
  const groups: Record<DeviceGroupId, BtDevice[]> = { available: [], pairedSilent: [], others: [] };
  for (const device of devices) {
    const id: DeviceGroupId = inRange(device, status)
      ? "available"
      : device.paired
        ? "pairedSilent"
        : "others";
    groups[id].push(device);
  }
  const order = compare(status);
  return (Object.keys(groups) as DeviceGroupId[]).map((id) => ({ id, devices: groups[id].sort(order) }));
}
