import { ExternalLink, MessageCircle } from "lucide-react";
import { cn } from "../../components/cn";
import { formatPhone, whatsappUrl } from "./phone";

/** The phone as a WhatsApp link; without digits only the formatted text (or "—"). */
export function WhatsAppLink({ phone, className }: { phone: string; className?: string }) {
  const url = whatsappUrl(phone);
  const shown = formatPhone(phone);
  if (!url) return <span className={cn("text-sm text-slate-500", className)}>{shown || "—"}</span>;
  return (
    <a
      href={url}
      target="_blank"
      rel="noopener noreferrer"
      title="Abrir conversa no WhatsApp"
      className={cn("inline-flex items-center gap-1 text-sm text-emerald-700 hover:underline", className)}
    >
      <MessageCircle className="size-4" aria-hidden />
      <span>{shown}</span>
      <ExternalLink className="size-3" aria-hidden />
    </a>
  );
}
