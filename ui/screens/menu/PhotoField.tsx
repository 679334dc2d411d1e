// A picture with upload and removal. The file goes to storage as soon as it is picked; the owner
// receives the pending image and decides what becomes of it.

import { errorMessage } from "../../components/errorMessage";
import { useRef, useState } from "react";
import { ImageOff, Trash2, Upload } from "lucide-react";
import { uploadImage } from "../../api/media";
import type { ImagePurpose, PendingImage } from "../../api/types";
import { Button } from "../../components/Button";
import { cn } from "../../components/cn";
import { FieldMessage, Label } from "../../components/Input";
import { Spinner } from "../../components/Spinner";
import { useRestaurantProfile } from "../../session/RestaurantProfileProvider";

const UPLOAD_FAILED = "Falha no upload.";

export interface PhotoFieldProps {
  purpose: Extract<ImagePurpose, "dish" | "ingredient">;
  url: string | null;
  onUploaded: (image: PendingImage) => void;
  onRemove: () => void;
  label?: string;
  compact?: boolean;
  disabled?: boolean;
}

export function PhotoField({
  purpose,
  url,
  onUploaded,
  onRemove,
  label = "Foto",
  compact = false,
  disabled = false,
}: PhotoFieldProps) {
  const { restaurantId } = useRestaurantProfile();
  const picker = useRef<HTMLInputElement>(null);
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [broken, setBroken] = useState<string | null>(null);
  const inactive = disabled || !restaurantId || uploading;
  const shown = url && url !== broken ? url : null;

  const pick = async (file: File | undefined) => {
    if (!file || !restaurantId) return;
    setError(null);
    setUploading(true);
    try {
      onUploaded(await uploadImage(restaurantId, purpose, file));
    } catch (failure) {
      setError(errorMessage(failure, UPLOAD_FAILED));
    } finally {
      setUploading(false);
    }
  };

  const title = disabled ? "Clique em Editar para alterar a foto" : url ? "Trocar foto" : "Adicionar foto";
  const size = compact ? "size-12" : "size-24";
  return (
    <div className="flex flex-col gap-1.5">
      {!compact && <Label>{label}</Label>}
      <div className="flex items-center gap-2">
        <button
          type="button"
          title={title}
          aria-label={title}
          disabled={inactive}
          onClick={() => picker.current?.click()}
          className={cn(
            size,
            "flex shrink-0 cursor-pointer items-center justify-center overflow-hidden rounded-md border border-dashed border-slate-300 bg-slate-50 disabled:cursor-not-allowed",
          )}
        >
          {uploading ? (
            <Spinner label="Enviando foto" />
          ) : shown ? (
            <img src={shown} alt="" className="size-full object-cover" onError={() => setBroken(shown)} />
          ) : (
            <ImageOff className="size-5 text-slate-400" aria-hidden />
          )}
        </button>
        {!compact && (
          <Button variant="outline" size="sm" disabled={inactive} onClick={() => picker.current?.click()}>
            <Upload /> Enviar
          </Button>
        )}
        {url && (
          <Button
            variant="ghost"
            size="icon-sm"
            disabled={inactive}
            onClick={() => {
              setError(null);
              onRemove();
            }}
          >
            <Trash2 />
            <span className="sr-only">Remover foto</span>
          </Button>
        )}
      </div>
      <input
        ref={picker}
        type="file"
        accept="image/jpeg,image/png,image/webp"
        className="hidden"
        data-testid={`photo-input-${purpose}`}
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          void pick(file);
        }}
      />
      <FieldMessage>{error}</FieldMessage>
    </div>
  );
}
